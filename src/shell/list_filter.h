#pragma once

#include <QAbstractProxyModel>
#include <QString>

#include <vector>

class CListModel;

// The lines of a list that a filter text lets through, in the list's own order: a line is shown
// when one of its cells contains the text, compared as FoldForSearch folds it. Without a text
// every line is shown and rows map one to one. The filter looks only at the lines already
// loaded; a line changed while a filter is in force stays shown until the text changes.
class CListFilter : public QAbstractProxyModel {
    Q_OBJECT
  public:
    explicit CListFilter(CListModel* lines, QObject* parent = nullptr);

    // Filters by a new text; an empty text shows every line. The shown lines are rebuilt as a
    // reset of this model (selections are the caller's to restore).
    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    bool IsActive() const { return !needle_.isEmpty(); }

    // The line of the list behind a shown row, or -1.
    int LineOfRow(int shown_row) const;
    // The shown row of a line of the list, or -1 when the filter hides it.
    int RowOfLine(int line) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void Rebuild(std::vector<int> shown);
    std::vector<int> Matching(const QString& needle, bool narrowing) const;
    // The first shown row whose line is at or after the given line.
    int FirstRowFrom(int line) const;

    void SourceRowsInserted(int first, int last);
    void SourceRowsAboutToBeRemoved(int first, int last);
    void SourceRowsRemoved(int first, int last);
    void SourceDataChanged(const QModelIndex& first, const QModelIndex& last,
                           const QList<int>& roles);
    void SourceLayoutAboutToBeChanged();
    void SourceRowsReordered(const std::vector<int>& new_rows);
    void SourceLayoutChanged();

    CListModel* lines_;
    QString text_;
    QString needle_;
    // While a filter is in force: the shown lines in order, and each line's shown row or -1.
    std::vector<int> shown_;
    std::vector<int> row_of_line_;
    bool removing_ = false;
    // A sort in progress: the persistent rows before it, and where the lines went.
    QModelIndexList layout_before_;
    std::vector<int> layout_lines_before_;
    std::vector<int> new_rows_;
};
