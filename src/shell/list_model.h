#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// The lines of a report list: texts per column, the row's item data (its record's key) and an
// optional check state. Sorting follows the console's rule: a header click sorts by that column,
// a second click on the same column reverses it; cells compare locale-aware and case-sensitively
// on at most their first 31 characters.
class CListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kCompareLength = 31;

    explicit CListModel(QObject* parent = nullptr);

    void SetColumns(const QStringList& titles);
    void SetCheckable(bool checkable) { checkable_ = checkable; }
    bool Checkable() const { return checkable_; }
    // Lines keep their tick boxes, which the operator cannot change: the list has no action on
    // ticked lines. The tick column's tooltip gives the reason.
    void LockChecks(const QString& reason) { locked_reason_ = reason; }
    bool ChecksLocked() const { return !locked_reason_.isEmpty(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends a line; returns its index.
    int AppendRow(const QStringList& cells, std::int64_t item_data);
    // Between these, appended lines are held back and join the list together at EndAppend, as one
    // insertion that views and filters handle once: a long list fills faster. Until then they
    // are not yet lines of the list (rowCount and the accessors do not see them).
    void BeginAppend();
    void EndAppend();
    void SetCells(int row, const QStringList& cells);
    void SetCell(int row, int column, const QString& text);
    void RemoveRow(int row);
    void Clear();

    QString Cell(int row, int column) const;
    // The same text without a copy; valid until the line changes.
    QStringView CellView(int row, int column) const;
    std::int64_t ItemData(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // The first line whose item data equals the key, or -1.
    int FindItemData(std::int64_t key) const;

    // Sorts by a column as a header click does: the same column again reverses the direction.
    void SortByColumn(int column);
    // Sorts by a column in the given direction (a remembered sort; lines loaded again).
    void Sort(int column, Qt::SortOrder order);
    int SortColumn() const { return sort_column_; }
    Qt::SortOrder SortDirection() const { return sort_order_; }

    // True when a cell of the line contains the text; needle must be in the form of
    // FoldForSearch.
    bool LineContains(int row, const QString& needle) const;

  signals:
    void SortChanged(int column, Qt::SortOrder order);
    void CheckChanged(int row);
    // Sent by a sort while the layout changes: the new row of each old row.
    void RowsReordered(const std::vector<int>& new_rows);

  private:
    // What few lines need beside their text.
    struct LineExtra {
        // The cells, when one of them holds the separator.
        QStringList odd_cells;
        // The form filters compare, when folding changed the text.
        QString search;
    };
    // A long list holds many lines, so a line is small: its cells are one text, joined by a
    // separator, and it holds more only when it needs to.
    struct Line {
        // The cells joined by kCellSeparator; empty when a cell holds the separator itself.
        QString text;
        std::unique_ptr<const LineExtra> extra;
        std::int64_t item_data = 0;
        bool checked = false;
        // The text differs from its folded form in case alone: filters search it ignoring case.
        bool search_ignores_case = false;
    };

    static Line MakeLine(const QStringList& cells, std::int64_t item_data);
    // The cells as filters compare them: the joined text folded (a text that runs across two
    // cells finds nothing). Made with the line, so that typing into a filter only searches.
    static const QString& SearchOf(const Line& line);
    static QStringList CellsOf(const Line& line);
    static QStringView CellOf(const Line& line, int column);

    void Reorder(int column);

    QStringList titles_;
    // A deque: a long list grows without copying its lines to a larger block.
    std::deque<Line> lines_;
    std::vector<Line> held_;
    bool holding_ = false;
    bool checkable_ = false;
    QString locked_reason_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
    QCollator collator_;
};
