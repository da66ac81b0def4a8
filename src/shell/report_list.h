#pragma once

#include <QTableView>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "shell/list_filter.h"
#include "shell/list_model.h"

class CListNotice;
struct ListColumn;

// A report-style list: full-row selection, grid lines, a header that sorts when the list is
// sortable, optional check boxes. Its lines live in a CListModel, so even a very long list costs
// one small record per line; a CListFilter between the lines and the view shows the lines that
// the filter text lets through.
//
// Rows named by this class and by Lines() are always lines of the CListModel, whatever the filter
// shows: the view's own rows are mapped here and nowhere else.
//
// After a load each column is made wide enough for its title and its widest cell, up to a cap,
// unless the operator has set its width; the last column takes the remaining width. With a layout
// name the widths the operator sets and the sort he chooses are kept in the per-user settings.
class CReportList : public QTableView {
    Q_OBJECT
  public:
    struct Column {
        QString title;
        int width = -1;  // -1 keeps the default width
    };

    explicit CReportList(QWidget* parent = nullptr);
    ~CReportList() override;

    // The columns of a layout from the numbered strings, titles and widths in order.
    static std::vector<Column> ColumnsOf(const std::vector<ListColumn>& layout);

    CListModel& Lines() { return model_; }
    const CListModel& Lines() const { return model_; }
    const CListFilter& Shown() const { return filter_; }

    void SetColumns(const std::vector<Column>& columns);
    void SetSortable(bool sortable);
    void SetCheckable(bool checkable) { model_.SetCheckable(checkable); }
    void SetMultiSelect(bool multi);

    // The selected lines in list order.
    std::vector<int> SelectedRows() const;
    // The first selected line in list order, or -1.
    int FirstSelectedRow() const;
    // Selects a line (keeping other selected lines when asked) and scrolls it into view. A line
    // that the filter hides is shown by clearing the filter.
    void SelectRow(int row, bool keep_others = false);
    // The line behind an index of the view, or -1.
    int LineOf(const QModelIndex& index) const;
    // The view's index of a cell of a line; invalid when the filter hides the line.
    QModelIndex IndexOfLine(int row, int column = 0) const;

    // --- filter ---
    void SetFilterText(const QString& text);
    QString FilterText() const { return filter_.Text(); }
    bool IsFiltered() const { return filter_.IsActive(); }
    bool IsShown(int row) const { return filter_.RowOfLine(row) >= 0; }
    int ShownCount() const { return filter_.rowCount(); }
    // The shown lines in list order.
    std::vector<int> ShownRows() const;

    // --- notice ---
    // A text the list shows over its lines: that it is being read, or why it is empty. An empty
    // text takes it away.
    void SetNotice(const QString& text);
    QString Notice() const;

    // --- copy and export ---
    // The shown columns in their shown order.
    std::vector<int> ShownColumns() const;
    // The selected lines as tab-separated text, one line each, titles not included. The cells
    // are plain text as stored (the copy is pasted into editors as often as into spreadsheets).
    QString SelectedText() const;
    void CopySelection() const;
    // Writes the titles and the shown lines, in the shown order and columns, to a CSV file
    // (UTF-8 with a byte-order mark, CR LF line ends). A cell that a spreadsheet would read as a
    // formula gets a leading "'" (SpreadsheetCell). False when the file cannot be written.
    bool ExportCsv(const QString& path) const;
    // Asks for a file and exports into it, saying so when the file cannot be written.
    void ExportShownLines();
    // The file name the export offers, without its extension.
    void SetExportName(const QString& name) { export_name_ = name; }

    // --- column widths and remembered layout ---
    // Widens each column to its title and widest cell (up to a cap), except the columns whose
    // width the operator set. Done by itself after lines are loaded into an empty list.
    void FitColumns();
    // The width a column's title and its widest cell take, up to the cap.
    int FittedWidth(int column) const;
    // The name under which the operator's widths and sort are kept; set before SetColumns.
    void SetLayoutName(const QString& name) { layout_name_ = name; }
    // Sorts again by the sort in force (after a load: lines arrive in the server's order).
    void ApplySort();
    // Writes the operator's widths now rather than when the list goes away.
    void SaveLayout();

  signals:
    // A line was activated (double-click or Enter).
    void RowActivated(int row);
    // The set of selected lines changed.
    void SelectionChanged();
    // The filter text changed (by SetFilterText or because a hidden line was selected).
    void FilterChanged();

  protected:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString LayoutKey() const;
    void RestoreLayout();
    void SaveSort() const;
    void ColumnResized(int column, int new_width);
    // The last shown column, which takes the width the others leave.
    int LastColumn() const;
    void StretchLastColumn();

    CListModel model_;
    CListFilter filter_;
    bool sortable_ = false;
    QString export_name_;
    QString layout_name_;
    QStringList titles_;
    // Widths from the column layout, and widths the operator set (0: not set).
    std::vector<int> layout_widths_;
    std::vector<int> operator_widths_;
    bool sizing_ = false;
    bool fit_after_load_ = true;
    bool fit_due_ = false;
    // What the last column needs at least: its layout width, or its title and widest cell.
    int last_width_ = 0;
    bool widths_dirty_ = false;
    QTimer save_timer_;
    CListNotice* notice_;
};
