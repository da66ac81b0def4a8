#pragma once

#include <QTableView>

#include <cstdint>
#include <vector>

#include "shell/list_model.h"

struct ListColumn;

// A report-style list: full-row selection, grid lines, a header that sorts when the list is
// sortable, optional check boxes. Its lines live in a CListModel, so even a very long list costs
// one small record per line.
class CReportList : public QTableView {
    Q_OBJECT
  public:
    struct Column {
        QString title;
        int width = -1;  // -1 keeps the default width
    };

    explicit CReportList(QWidget* parent = nullptr);

    // The columns of a layout from the numbered strings, titles and widths in order.
    static std::vector<Column> ColumnsOf(const std::vector<ListColumn>& layout);

    CListModel& Lines() { return model_; }
    const CListModel& Lines() const { return model_; }

    void SetColumns(const std::vector<Column>& columns);
    void SetSortable(bool sortable);
    void SetCheckable(bool checkable) { model_.SetCheckable(checkable); }
    void SetMultiSelect(bool multi);

    // The selected lines in list order.
    std::vector<int> SelectedRows() const;
    // The first selected line in list order, or -1.
    int FirstSelectedRow() const;
    // Selects a line (keeping other selected lines when asked) and scrolls it into view.
    void SelectRow(int row, bool keep_others = false);

  signals:
    // A line was activated (double-click or Enter).
    void RowActivated(int row);
    // The set of selected lines changed.
    void SelectionChanged();

  protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

  private:
    CListModel model_;
    bool sortable_ = false;
};
