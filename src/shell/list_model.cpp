/*
 * Holds the lines of a list in compact form, serves them to Qt views, and sorts and searches them.
 * MakeLine joins the cells of a line into one text and settles how a filter has to search it;
 * CellOf cuts single cells out again on demand, and LineContains searches the whole text at once.
 * A changed cell means that its line is made anew. Changes to the lines are announced through Qt's
 * model signals, which CListFilter follows too, and a sort also sends RowsReordered between its
 * two layout signals.
 */
#include "shell/list_model.h"

#include <algorithm>

#include "shell/search_text.h"

namespace {

// Separates the cells of a line's text (a control character that typed text does not hold).
constexpr QChar kCellSeparator(0x1F);

}  // namespace

CListModel::CListModel(QObject* parent) : QAbstractTableModel(parent) {
    collator_.setCaseSensitivity(Qt::CaseSensitive);
}

void CListModel::SetColumns(const QStringList& titles) {
    beginResetModel();
    titles_ = titles;
    endResetModel();
}

int CListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int CListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Line& line = lines_[static_cast<std::size_t>(index.row())];
    // Must stand before the general tooltip case below, so that column 0 of a locked list gives
    // the reason for the lock and not its own text.
    if (role == Qt::ToolTipRole && checkable_ && ChecksLocked() && index.column() == 0) {
        return locked_reason_;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return CellOf(line, index.column()).toString();
    }
    if (role == Qt::CheckStateRole && checkable_ && index.column() == 0) {
        return line.checked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::UserRole) {
        return QVariant::fromValue<qint64>(line.item_data);
    }
    return {};
}

bool CListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !checkable_ || ChecksLocked() || !index.isValid() ||
        index.column() != 0) {
        return false;
    }
    // A partly checked value counts as unchecked. The lock is tested only above: SetChecked does
    // not look at it, so code can still tick lines in a locked list.
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < titles_.size()) {
        return titles_[section];
    }
    return {};
}

Qt::ItemFlags CListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkable_ && !ChecksLocked() && index.column() == 0) {
        flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}

int CListModel::AppendRow(const QStringList& cells, std::int64_t item_data) {
    if (holding_) {
        held_.push_back(MakeLine(cells, item_data));
        // The index the line will have after EndAppend: with 10 lines in the list and this the
        // third one held, 12. It comes true only if no line is removed in between.
        return rowCount() + static_cast<int>(held_.size()) - 1;
    }
    const int row = rowCount();
    beginInsertRows({}, row, row);
    lines_.push_back(MakeLine(cells, item_data));
    endInsertRows();
    return row;
}

void CListModel::BeginAppend() {
    holding_ = true;
}

void CListModel::EndAppend() {
    holding_ = false;
    if (held_.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(held_.size()) - 1);
    lines_.insert(lines_.end(), std::make_move_iterator(held_.begin()),
                  std::make_move_iterator(held_.end()));
    held_.clear();
    endInsertRows();
}

void CListModel::SetCells(int row, const QStringList& cells) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    Line& line = lines_[static_cast<std::size_t>(row)];
    // MakeLine returns an unticked line, so the tick has to be carried across.
    const bool checked = line.checked;
    line = MakeLine(cells, line.item_data);
    line.checked = checked;
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void CListModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0) {
        return;
    }
    Line& line = lines_[static_cast<std::size_t>(row)];
    QStringList cells = CellsOf(line);
    // Fills the gap with empty cells: for column 3 of a line with two cells, two are added.
    // Without this the assignment below would write past the end of the list.
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
    const bool checked = line.checked;
    line = MakeLine(cells, line.item_data);
    line.checked = checked;
    emit dataChanged(index(row, column), index(row, column));
}

void CListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    lines_.erase(lines_.begin() + row);
    endRemoveRows();
}

void CListModel::Clear() {
    beginResetModel();
    lines_.clear();
    // holding_ is left as it is: after a Clear between BeginAppend and EndAppend, new lines are
    // still held back.
    held_.clear();
    endResetModel();
}

QString CListModel::Cell(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return CellOf(lines_[static_cast<std::size_t>(row)], column).toString();
}

QStringView CListModel::CellView(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return CellOf(lines_[static_cast<std::size_t>(row)], column);
}

std::int64_t CListModel::ItemData(int row) const {
    return row >= 0 && row < rowCount() ? lines_[static_cast<std::size_t>(row)].item_data : 0;
}

bool CListModel::IsChecked(int row) const {
    return row >= 0 && row < rowCount() && lines_[static_cast<std::size_t>(row)].checked;
}

void CListModel::SetChecked(int row, bool checked) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    lines_[static_cast<std::size_t>(row)].checked = checked;
    const QModelIndex cell = index(row, 0);
    // Both signals go out even when the state did not change, so a CheckChanged handler that sets
    // the same row again would call itself without end.
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
    emit CheckChanged(row);
}

int CListModel::FindItemData(std::int64_t key) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].item_data == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CListModel::Line CListModel::MakeLine(const QStringList& cells, std::int64_t item_data) {
    Line line;
    line.item_data = item_data;
    QString joined = cells.join(kCellSeparator);
    const bool odd = std::any_of(cells.begin(), cells.end(),
                                 [](const QString& cell) { return cell.contains(kCellSeparator); });
    // Dropped on return unless it is moved into the line below, so a line that needs no extra
    // keeps a null pointer.
    auto extra = std::make_unique<LineExtra>();
    if (odd) {
        // The separator inside a cell would split it: these cells are kept as they are, and
        // their separators do not count as text to find.
        extra->odd_cells = cells;
        QStringList plain = cells;
        for (QString& cell : plain) {
            cell.replace(kCellSeparator, QLatin1Char(' '));
        }
        joined = plain.join(kCellSeparator);
    } else {
        line.text = joined;
    }
    QString search = FoldForSearch(joined);
    // A text that folding leaves alone is its own search text (the same storage), and so is one
    // that folding changes only in case: a filter then finds in it without regard to case. Only
    // other foldings (full-width letters and digits) keep a folded copy.
    if (!odd && !search.isSharedWith(joined) &&
        QString::compare(search, joined, Qt::CaseInsensitive) == 0) {
        line.search_ignores_case = true;
    } else if (odd || !search.isSharedWith(joined)) {
        // Lines with odd cells get here whatever folding did: their text stays empty, so the
        // filter needs a search text of its own.
        extra->search = std::move(search);
        line.extra = std::move(extra);
    }
    return line;
}

const QString& CListModel::SearchOf(const Line& line) {
    // MakeLine attaches an extra only together with its search text, so testing the pointer is
    // enough.
    return line.extra != nullptr ? line.extra->search : line.text;
}

QStringList CListModel::CellsOf(const Line& line) {
    if (line.extra != nullptr && !line.extra->odd_cells.isEmpty()) {
        return line.extra->odd_cells;
    }
    return line.text.split(kCellSeparator);
}

QStringView CListModel::CellOf(const Line& line, int column) {
    if (column < 0) {
        return {};
    }
    if (line.extra != nullptr && !line.extra->odd_cells.isEmpty()) {
        const QStringList& cells = line.extra->odd_cells;
        return column < cells.size() ? QStringView(cells[column]) : QStringView();
    }
    // Steps over one separator per column. For cells "a", "b" and "c" in column 1, start goes from
    // 0 to 2, the next separator is at 3, and the view covers one character. A line with too few
    // cells gives an empty view; the last cell runs to the end of the text.
    qsizetype start = 0;
    for (int i = 0; i < column; ++i) {
        start = line.text.indexOf(kCellSeparator, start);
        if (start < 0) {
            return {};
        }
        ++start;
    }
    const qsizetype end = line.text.indexOf(kCellSeparator, start);
    return QStringView(line.text).mid(start, end < 0 ? line.text.size() - start : end - start);
}

bool CListModel::LineContains(int row, const QString& needle) const {
    // In the search text separators stand only between cells, so a needle holding one could match
    // only across a border and is turned away.
    if (row < 0 || row >= rowCount() || needle.contains(kCellSeparator)) {
        return false;
    }
    const Line& line = lines_[static_cast<std::size_t>(row)];
    return SearchOf(line).contains(
        needle, line.search_ignores_case ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

void CListModel::SortByColumn(int column) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // Compares with the last sort of either kind: after Sort(2, Qt::DescendingOrder), a click on
    // column 2 gives ascending order.
    if (column == sort_column_) {
        sort_order_ = sort_order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        sort_column_ = column;
        sort_order_ = Qt::AscendingOrder;
    }
    Reorder(column);
}

void CListModel::Sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    sort_column_ = column;
    sort_order_ = order;
    Reorder(column);
}

void CListModel::Reorder(int column) {
    // With fewer than two lines nothing can move, but SortChanged is still sent, as the column or
    // direction may be new.
    if (lines_.size() >= 2) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<std::size_t> order(lines_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        // Keys are cut out once per line, because the comparison below runs many times for each of
        // them.
        std::vector<QString> keys(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            keys[i] = CellOf(lines_[i], column).left(kCompareLength).toString();
        }
        const bool descending = sort_order_ == Qt::DescendingOrder;
        // Descending order turns the test round and does not reverse the result, so lines with
        // equal keys keep their present order in both directions. The test must stay strict, as
        // std::stable_sort requires.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int result = collator_.compare(keys[a], keys[b]);
            return descending ? result > 0 : result < 0;
        });
        std::deque<Line> sorted;
        std::vector<int> new_position(lines_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            sorted.push_back(std::move(lines_[order[i]]));
            new_position[order[i]] = static_cast<int>(i);
        }
        lines_ = std::move(sorted);
        // Sent once lines_ has its new order and before layoutChanged: CListFilter stores the
        // positions here and needs them, along with the moved lines, when layoutChanged arrives.
        emit RowsReordered(new_position);
        QModelIndexList after;
        for (const QModelIndex& old : before) {
            after.append(index(new_position[static_cast<std::size_t>(old.row())], old.column()));
        }
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    emit SortChanged(sort_column_, sort_order_);
}
