/*
 * Shows the lines of a CListModel that match a folded text, and keeps step with that list by
 * turning its signals into signals of this model. Without a needle, rows equal lines and the two
 * tables are not used. With one, shown_ gives the line of each row in ascending order, and
 * row_of_line_ is its inverse. Insertions, removals, resets and sorts arrive as one signal before
 * the change and one after it, and the two handlers must find the same filter state, so SetText
 * must not run between them.
 */
#include "shell/list_filter.h"

#include <algorithm>

#include "shell/list_model.h"
#include "shell/search_text.h"

CListFilter::CListFilter(CListModel* lines, QObject* parent)
    : QAbstractProxyModel(parent), lines_(lines) {
    setSourceModel(lines);
    connect(lines, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // Line numbers from before the reset mean nothing now, so the whole list is searched again.
    // The tables are filled before endResetModel, because views may read the rows as soon as it
    // signals.
    connect(lines, &QAbstractItemModel::modelReset, this, [this] {
        if (IsActive()) {
            Rebuild(Matching(needle_, false));
        }
        endResetModel();
    });
    // Under a filter the rows to announce are known only once the new lines can be searched, so
    // both the begin and the end call wait for SourceRowsInserted.
    connect(lines, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (!IsActive()) {
                    beginInsertRows({}, first, last);
                }
            });
    connect(lines, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { SourceRowsInserted(first, last); });
    connect(lines, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                SourceRowsAboutToBeRemoved(first, last);
            });
    connect(lines, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { SourceRowsRemoved(first, last); });
    connect(lines, &QAbstractItemModel::dataChanged, this, &CListFilter::SourceDataChanged);
    connect(lines, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &CListFilter::SourceLayoutAboutToBeChanged);
    connect(lines, &CListModel::RowsReordered, this, &CListFilter::SourceRowsReordered);
    connect(lines, &QAbstractItemModel::layoutChanged, this, &CListFilter::SourceLayoutChanged);
    connect(lines, &QAbstractItemModel::headerDataChanged, this,
            &QAbstractItemModel::headerDataChanged);
}

void CListFilter::SetText(const QString& text) {
    text_ = text;
    QString needle = FoldForSearch(text);
    if (needle == needle_) {
        return;
    }
    // Searched before needle_ changes, since IsActive and the narrowing test need the old one:
    // going from "ab" to "abc" or "cab" looks only at the shown lines, going to "b" looks at all
    // of them.
    std::vector<int> shown;
    if (!needle.isEmpty()) {
        // A longer text can only narrow what the shorter one showed.
        shown = Matching(needle, IsActive() && needle.contains(needle_));
    }
    beginResetModel();
    needle_ = std::move(needle);
    if (IsActive()) {
        Rebuild(std::move(shown));
    } else {
        shown_ = {};
        row_of_line_ = {};
    }
    endResetModel();
}

std::vector<int> CListFilter::Matching(const QString& needle, bool narrowing) const {
    std::vector<int> shown;
    if (narrowing) {
        for (const int line : shown_) {
            if (lines_->LineContains(line, needle)) {
                shown.push_back(line);
            }
        }
        return shown;
    }
    const int count = lines_->rowCount();
    for (int line = 0; line < count; ++line) {
        if (lines_->LineContains(line, needle)) {
            shown.push_back(line);
        }
    }
    return shown;
}

void CListFilter::Rebuild(std::vector<int> shown) {
    shown_ = std::move(shown);
    // The inverse table takes its size from the source, so this must run after the source has
    // changed. With five lines and shown {1, 3}, it becomes {-1, 0, -1, 1, -1}.
    row_of_line_.assign(static_cast<std::size_t>(lines_->rowCount()), -1);
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        row_of_line_[static_cast<std::size_t>(shown_[row])] = static_cast<int>(row);
    }
}

int CListFilter::LineOfRow(int shown_row) const {
    if (shown_row < 0 || shown_row >= rowCount()) {
        return -1;
    }
    return IsActive() ? shown_[static_cast<std::size_t>(shown_row)] : shown_row;
}

int CListFilter::RowOfLine(int line) const {
    if (line < 0 || line >= lines_->rowCount()) {
        return -1;
    }
    if (!IsActive()) {
        return line;
    }
    return static_cast<std::size_t>(line) < row_of_line_.size()
               ? row_of_line_[static_cast<std::size_t>(line)]
               : -1;
}

int CListFilter::FirstRowFrom(int line) const {
    if (!IsActive()) {
        return std::clamp(line, 0, lines_->rowCount());
    }
    return static_cast<int>(std::lower_bound(shown_.begin(), shown_.end(), line) - shown_.begin());
}

QModelIndex CListFilter::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    return createIndex(row, column);
}

QModelIndex CListFilter::parent(const QModelIndex&) const {
    return {};
}

int CListFilter::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return IsActive() ? static_cast<int>(shown_.size()) : lines_->rowCount();
}

int CListFilter::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lines_->columnCount();
}

QModelIndex CListFilter::mapToSource(const QModelIndex& proxy) const {
    if (!proxy.isValid()) {
        return {};
    }
    const int line = LineOfRow(proxy.row());
    return line < 0 ? QModelIndex() : lines_->index(line, proxy.column());
}

QModelIndex CListFilter::mapFromSource(const QModelIndex& source) const {
    if (!source.isValid()) {
        return {};
    }
    const int row = RowOfLine(source.row());
    return row < 0 ? QModelIndex() : index(row, source.column());
}

QVariant CListFilter::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        return lines_->headerData(section, orientation, role);
    }
    return lines_->headerData(LineOfRow(section), orientation, role);
}

void CListFilter::SourceRowsInserted(int first, int last) {
    if (!IsActive()) {
        endInsertRows();
        return;
    }
    const int added = last - first + 1;
    // The table still has the old line count, so a first line equal to its size means that the new
    // lines came at the end and no shown line moves.
    const bool appended = static_cast<std::size_t>(first) == row_of_line_.size();
    if (!appended) {
        for (int& line : shown_) {
            if (line >= first) {
                line += added;
            }
        }
    }
    std::vector<int> accepted;
    for (int line = first; line <= last; ++line) {
        if (lines_->LineContains(line, needle_)) {
            accepted.push_back(line);
        }
    }
    const int at = FirstRowFrom(first);
    if (!accepted.empty()) {
        beginInsertRows({}, at, at + static_cast<int>(accepted.size()) - 1);
    }
    shown_.insert(shown_.begin() + at, accepted.begin(), accepted.end());
    if (appended) {
        // Loading appends line by line: keep that linear.
        for (int line = first; line <= last; ++line) {
            row_of_line_.push_back(-1);
        }
        for (std::size_t row = static_cast<std::size_t>(at); row < shown_.size(); ++row) {
            row_of_line_[static_cast<std::size_t>(shown_[row])] = static_cast<int>(row);
        }
    } else {
        Rebuild(std::move(shown_));
    }
    if (!accepted.empty()) {
        endInsertRows();
    }
}

void CListFilter::SourceRowsAboutToBeRemoved(int first, int last) {
    if (!IsActive()) {
        beginRemoveRows({}, first, last);
        return;
    }
    const int from = FirstRowFrom(first);
    const int to = FirstRowFrom(last + 1);
    removing_ = from < to;
    if (removing_) {
        beginRemoveRows({}, from, to - 1);
    }
}

void CListFilter::SourceRowsRemoved(int first, int last) {
    if (!IsActive()) {
        endRemoveRows();
        return;
    }
    const int removed = last - first + 1;
    std::vector<int> shown;
    shown.reserve(shown_.size());
    for (const int line : shown_) {
        if (line < first) {
            shown.push_back(line);
        } else if (line > last) {
            shown.push_back(line - removed);
        }
    }
    Rebuild(std::move(shown));
    if (removing_) {
        removing_ = false;
        endRemoveRows();
    }
}

void CListFilter::SourceDataChanged(const QModelIndex& first, const QModelIndex& last,
                                    const QList<int>& roles) {
    // Narrows the line range to the rows that show it. If its lines are all hidden, to ends up one
    // below from and nothing is sent.
    const int from = FirstRowFrom(first.row());
    const int to = FirstRowFrom(last.row() + 1) - 1;
    if (from <= to) {
        emit dataChanged(index(from, first.column()), index(to, last.column()), roles);
    }
}

void CListFilter::SourceLayoutAboutToBeChanged() {
    // Sent before the persistent indexes are collected, because listeners may create some in
    // answer to it. Each is kept with its line, as the old row no longer leads to that line after
    // the sort.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    layout_before_ = persistentIndexList();
    layout_lines_before_.clear();
    for (const QModelIndex& index : layout_before_) {
        layout_lines_before_.push_back(LineOfRow(index.row()));
    }
    new_rows_.clear();
}

void CListFilter::SourceRowsReordered(const std::vector<int>& new_rows) {
    new_rows_ = new_rows;
}

void CListFilter::SourceLayoutChanged() {
    // If no RowsReordered came between the two layout signals, new_rows_ is empty and each line
    // maps to itself.
    const auto moved = [this](int line) {
        return line >= 0 && static_cast<std::size_t>(line) < new_rows_.size()
                   ? new_rows_[static_cast<std::size_t>(line)]
                   : line;
    };
    if (IsActive()) {
        // The same lines stay shown, in their new order.
        std::vector<char> shown_line(static_cast<std::size_t>(lines_->rowCount()), 0);
        for (const int line : shown_) {
            const int now = moved(line);
            if (now >= 0 && static_cast<std::size_t>(now) < shown_line.size()) {
                shown_line[static_cast<std::size_t>(now)] = 1;
            }
        }
        std::vector<int> shown;
        for (std::size_t line = 0; line < shown_line.size(); ++line) {
            if (shown_line[line] != 0) {
                shown.push_back(static_cast<int>(line));
            }
        }
        Rebuild(std::move(shown));
    }
    // Needs the rebuilt tables. The two index lists are paired by position, so a line without a
    // row still adds an entry, an invalid index.
    QModelIndexList after;
    for (qsizetype i = 0; i < layout_before_.size(); ++i) {
        const int row = RowOfLine(moved(layout_lines_before_[static_cast<std::size_t>(i)]));
        after.append(row >= 0 ? index(row, layout_before_[i].column()) : QModelIndex());
    }
    changePersistentIndexList(layout_before_, after);
    layout_before_.clear();
    layout_lines_before_.clear();
    new_rows_.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
