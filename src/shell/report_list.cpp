#include "shell/report_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

#include "data/column_spec.h"
#include "shell/qt_text.h"

CReportList::CReportList(QWidget* parent) : QTableView(parent), model_(this) {
    setModel(&model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(false);

    connect(this, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { emit RowActivated(index.row()); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { emit SelectionChanged(); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { emit SelectionChanged(); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (sortable_) {
            model_.SortByColumn(column);
        }
    });
    connect(&model_, &CListModel::SortChanged, this, [this](int column, Qt::SortOrder order) {
        horizontalHeader()->setSortIndicator(column, order);
    });
}

std::vector<CReportList::Column> CReportList::ColumnsOf(const std::vector<ListColumn>& layout) {
    std::vector<Column> columns;
    for (const ListColumn& column : layout) {
        columns.push_back(Column{ToQString(column.title), column.width});
    }
    return columns;
}

void CReportList::SetColumns(const std::vector<Column>& columns) {
    QStringList titles;
    for (const Column& column : columns) {
        titles.append(column.title);
    }
    model_.SetColumns(titles);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].width >= 0) {
            setColumnWidth(static_cast<int>(i), columns[i].width);
        }
    }
}

void CReportList::SetSortable(bool sortable) {
    sortable_ = sortable;
    horizontalHeader()->setSectionsClickable(sortable);
    horizontalHeader()->setSortIndicatorShown(sortable);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void CReportList::SetMultiSelect(bool multi) {
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

std::vector<int> CReportList::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CReportList::FirstSelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void CReportList::SelectRow(int row, bool keep_others) {
    if (row < 0 || row >= model_.rowCount()) {
        return;
    }
    const QModelIndex index = model_.index(row, 0);
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (!keep_others) {
        flags |= QItemSelectionModel::Clear;
    }
    selectionModel()->select(index, flags);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

void CReportList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // Removing the current line leaves nothing selected. Left alone, a single-selection view
    // would select the next line, and with it run whatever that line's selection starts.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= start && current.row() <= end) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}
