#include "shell/list_model.h"

#include <algorithm>

#include "shell/search_text.h"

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
    if (role == Qt::ToolTipRole && checkable_ && ChecksLocked() && index.column() == 0) {
        return locked_reason_;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        return index.column() < line.cells.size() ? line.cells[index.column()] : QString();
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
        held_.push_back(Line{cells, item_data, false, SearchTextOf(cells)});
        return rowCount() + static_cast<int>(held_.size()) - 1;
    }
    const int row = rowCount();
    beginInsertRows({}, row, row);
    lines_.push_back(Line{cells, item_data, false, SearchTextOf(cells)});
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
    line.cells = cells;
    line.search = SearchTextOf(cells);
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

void CListModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0) {
        return;
    }
    QStringList& cells = lines_[static_cast<std::size_t>(row)].cells;
    while (cells.size() <= column) {
        cells.append(QString());
    }
    cells[column] = text;
    lines_[static_cast<std::size_t>(row)].search = SearchTextOf(cells);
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
    held_.clear();
    endResetModel();
}

QString CListModel::Cell(int row, int column) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const QStringList& cells = lines_[static_cast<std::size_t>(row)].cells;
    return column >= 0 && column < cells.size() ? cells[column] : QString();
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

namespace {

// Separates the cells of a line's search text: a text that runs across two cells finds nothing.
constexpr QChar kCellSeparator(0x1F);

}  // namespace

QString CListModel::SearchTextOf(const QStringList& cells) {
    return FoldForSearch(cells.join(kCellSeparator));
}

bool CListModel::LineContains(int row, const QString& needle) const {
    if (row < 0 || row >= rowCount() || needle.contains(kCellSeparator)) {
        return false;
    }
    return lines_[static_cast<std::size_t>(row)].search.contains(needle);
}

void CListModel::SortByColumn(int column) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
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
    if (lines_.size() >= 2) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<std::size_t> order(lines_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::vector<QString> keys(lines_.size());
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const QStringList& cells = lines_[i].cells;
            keys[i] = column < cells.size() ? cells[column].left(kCompareLength) : QString();
        }
        const bool descending = sort_order_ == Qt::DescendingOrder;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int result = collator_.compare(keys[a], keys[b]);
            return descending ? result > 0 : result < 0;
        });
        std::vector<Line> sorted;
        sorted.reserve(lines_.size());
        std::vector<int> new_position(lines_.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            sorted.push_back(std::move(lines_[order[i]]));
            new_position[order[i]] = static_cast<int>(i);
        }
        lines_ = std::move(sorted);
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
