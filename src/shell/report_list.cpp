/*
 * Shows lines of text in a table that can be filtered, sorted, copied and exported, and that
 * remembers its column widths and sort order. Two numberings run through the code: a line counts
 * in model_, a row counts in filter_, which the view displays, and LineOf and RowOfLine translate
 * between them. Callers and signals deal in lines, so a change of filter does not alter the
 * numbers they hold. Column widths come from the layout, from the operator's dragging and from the
 * measured contents, and the last column takes the space left over. While the code itself sets
 * widths, sizing_ is true, so that they are not taken for the operator's.
 */
#include "shell/report_list.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QSaveFile>
#include <QStyle>

#include <algorithm>
#include <array>

#include "data/column_spec.h"
#include "data/settings.h"
#include "shell/csv_text.h"
#include "shell/file_folder.h"
#include "shell/list_notice.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"

namespace {

constexpr int kCopyText = 323;
constexpr int kExportText = 322;
constexpr int kExportFailed = 324;
constexpr int kExportFileFilter = 325;
constexpr int kExportCaption = 326;

// A fitted column grows to at most this many wide (CJK) characters.
constexpr int kCapCharacters = 30;
// How many of a column's longest-looking cells are measured exactly.
constexpr std::size_t kMeasuredCells = 4;

// A quick guess of a text's width in narrow characters: wide (CJK) characters count twice.
int EstimatedWidth(QStringView text) {
    int width = 0;
    for (const QChar c : text) {
        // Two Latin letters and two CJK characters give 1 + 1 + 2 + 2 = 6. Counting goes by UTF-16
        // unit, so a character stored as a surrogate pair counts four. The result only ranks cells
        // for FittedWidth; it is never used as a width in pixels.
        width += c.unicode() >= 0x1100 ? 2 : 1;
    }
    return width;
}

}  // namespace

CReportList::CReportList(QWidget* parent)
    : QTableView(parent), model_(this), filter_(&model_, this) {
    setModel(&filter_);
    notice_ = new CListNotice(this);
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
    // The last column takes the width left over, but never less than its lines need
    // (StretchLastColumn): Qt's own stretch would squeeze it to nothing in a narrow list.
    horizontalHeader()->setSectionsClickable(false);
    // Each resize starts the timer again, so a drag that reports many widths is written to the
    // settings once, half a second after the last of them.
    save_timer_.setSingleShot(true);
    save_timer_.setInterval(500);

    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const int line = LineOf(index);
        if (line >= 0) {
            emit RowActivated(line);
        }
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, [this] { emit SelectionChanged(); });
    // A selection model drops its selection on a reset without emitting selectionChanged, so the
    // resets of both models are announced by hand. This one also arms the column fit for the first
    // lines that follow.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        fit_after_load_ = true;
        emit SelectionChanged();
    });
    connect(&filter_, &QAbstractItemModel::modelReset, this, [this] { emit SelectionChanged(); });
    connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] {
        // The first lines after the list was emptied: fit the columns once the load is over,
        // unless someone fits them before.
        if (fit_after_load_) {
            // Taken by the first insertion, so further batches of the same load queue no second
            // fit and lines added later leave the widths alone. The queued call runs once control
            // is back in the event loop, and FitColumns clears fit_due_, which turns a call still
            // waiting into nothing.
            fit_after_load_ = false;
            fit_due_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (fit_due_) {
                        FitColumns();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (sortable_) {
            // The sort comes first because SaveSort reads the column and direction back from the
            // model. Only a click is saved here; a sort restored from the settings is not written
            // again.
            model_.SortByColumn(column);
            SaveSort();
        }
    });
    connect(&model_, &CListModel::SortChanged, this, [this](int column, Qt::SortOrder order) {
        horizontalHeader()->setSortIndicator(column, order);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int new_width) {
                ColumnResized(column, new_width);
                // Setting the last column's width emits this signal again; sizing_ stops that from
                // calling StretchLastColumn inside itself.
                if (!sizing_ && column != LastColumn()) {
                    StretchLastColumn();
                }
            });
    connect(&save_timer_, &QTimer::timeout, this, &CReportList::SaveLayout);
}

CReportList::~CReportList() {
    // A width changed less than half a second ago is still waiting for the timer, and would be
    // lost with the list.
    if (widths_dirty_) {
        SaveLayout();
    }
}

std::vector<CReportList::Column> CReportList::ColumnsOf(const std::vector<ListColumn>& layout) {
    std::vector<Column> columns;
    for (const ListColumn& column : layout) {
        columns.push_back(Column{ToQString(column.title), column.width});
    }
    return columns;
}

// The order matters: LayoutKey hashes titles_, and RestoreLayout takes no more widths than
// operator_widths_ has places, so both are set before it runs. RestoreLayout uses layout_name_ and
// sortable_ as they stand at this call; without a name nothing is restored, and without sorting
// the saved sort is passed over.
void CReportList::SetColumns(const std::vector<Column>& columns) {
    QStringList titles;
    for (const Column& column : columns) {
        titles.append(column.title);
    }
    titles_ = titles;
    model_.SetColumns(titles);
    layout_widths_.assign(columns.size(), 0);
    operator_widths_.assign(columns.size(), 0);
    sizing_ = true;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A negative width means the layout sets none: the column keeps the header's width and its
        // layout width counts as 0.
        if (columns[i].width >= 0) {
            layout_widths_[i] = columns[i].width;
            setColumnWidth(static_cast<int>(i), columns[i].width);
        }
    }
    sizing_ = false;
    RestoreLayout();
    if (const int last = LastColumn(); last >= 0) {
        const std::size_t i = static_cast<std::size_t>(last);
        // The least width of the last column: its layout width or what its title and present cells
        // need, whichever is larger. StretchLastColumn never goes below it.
        last_width_ =
            std::max(i < layout_widths_.size() ? layout_widths_[i] : 0, FittedWidth(last));
    }
    StretchLastColumn();
}

void CReportList::SetSortable(bool sortable) {
    sortable_ = sortable;
    horizontalHeader()->setSectionsClickable(sortable);
    horizontalHeader()->setSortIndicatorShown(sortable);
    // Section -1 shows no arrow on any column until the model reports a sort through SortChanged.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void CReportList::SetMultiSelect(bool multi) {
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                           : QAbstractItemView::SingleSelection);
}

int CReportList::LineOf(const QModelIndex& index) const {
    return index.isValid() ? filter_.LineOfRow(index.row()) : -1;
}

// The row parameter is a line of model_, not a row on the screen; RowOfLine translates it.
QModelIndex CReportList::IndexOfLine(int row, int column) const {
    return filter_.index(filter_.RowOfLine(row), column);
}

std::vector<int> CReportList::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        const int line = LineOf(index);
        if (line >= 0) {
            rows.push_back(line);
        }
    }
    // The selection model promises no order. FirstSelectedRow takes the front as the lowest line,
    // and SelectedText copies the lines in this order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CReportList::FirstSelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

// A line outside the model is ignored. A line hidden by the filter clears the whole filter text
// first, which also emits FilterChanged, because a line that is not shown has no row to select.
void CReportList::SelectRow(int row, bool keep_others) {
    if (row < 0 || row >= model_.rowCount()) {
        return;
    }
    if (!IsShown(row)) {
        SetFilterText(QString());
    }
    const QModelIndex index = filter_.index(filter_.RowOfLine(row), 0);
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (!keep_others) {
        flags |= QItemSelectionModel::Clear;
    }
    selectionModel()->select(index, flags);
    // NoUpdate moves only the current index; the selection made just before, including the lines
    // kept by keep_others, stays as it is.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    scrollTo(index);
}

void CReportList::SetNotice(const QString& text) {
    notice_->Say(text);
}

QString CReportList::Notice() const {
    return notice_->text();
}

void CReportList::SetFilterText(const QString& text) {
    if (text == filter_.Text()) {
        return;
    }
    // The filter rebuilds the shown rows: the selected lines that stay shown stay selected.
    const std::vector<int> selected = SelectedRows();
    const int current = LineOf(currentIndex());
    filter_.SetText(text);
    QItemSelection selection;
    const int last_column = std::max(0, filter_.columnCount() - 1);
    for (const int line : selected) {
        const int row = filter_.RowOfLine(line);
        if (row >= 0) {
            // The range covers the full width because selectedRows, on which SelectedRows relies,
            // reports a row only when all its columns are selected.
            selection.select(filter_.index(row, 0), filter_.index(row, last_column));
        }
    }
    if (!selection.isEmpty()) {
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    const int current_row = filter_.RowOfLine(current);
    if (current_row >= 0) {
        const QModelIndex index = filter_.index(current_row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    }
    emit FilterChanged();
}

std::vector<int> CReportList::ShownRows() const {
    std::vector<int> rows;
    const int count = filter_.rowCount();
    rows.reserve(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        rows.push_back(filter_.LineOfRow(row));
    }
    return rows;
}

// Goes through the header from left to right as displayed and skips hidden columns, so copied and
// exported text has the columns the operator sees, in that order. The numbers returned are the
// model's own column numbers.
std::vector<int> CReportList::ShownColumns() const {
    std::vector<int> columns;
    const QHeaderView* header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column >= 0 && !header->isSectionHidden(column)) {
            columns.push_back(column);
        }
    }
    return columns;
}

// One record per selected line, without titles, cells parted by tabs and each record closed by a
// line feed, the last one too. With nothing selected the text is empty, and CopySelection then
// leaves the clipboard as it was.
QString CReportList::SelectedText() const {
    const std::vector<int> columns = ShownColumns();
    QString text;
    for (const int line : SelectedRows()) {
        QStringList cells;
        for (const int column : columns) {
            cells.append(model_.Cell(line, column));
        }
        text += DelimitedRecord(cells, QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

void CReportList::CopySelection() const {
    const QString text = SelectedText();
    if (!text.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    }
}

// Writes the titles and then each line the filter shows, whether selected or not. With no lines
// shown the file still gets its title record.
bool CReportList::ExportCsv(const QString& path) const {
    const std::vector<int> columns = ShownColumns();
    const QLatin1String line_end("\r\n");
    QStringList titles;
    for (const int column : columns) {
        titles.append(titles_.value(column));
    }
    QString text = DelimitedRecord(titles, QLatin1Char(',')) + line_end;
    for (const int line : ShownRows()) {
        QStringList cells;
        for (const int column : columns) {
            // Text the public typed must not become a formula in the operator's spreadsheet.
            cells.append(SpreadsheetCell(model_.Cell(line, column)));
        }
        text += DelimitedRecord(cells, QLatin1Char(',')) + line_end;
    }
    // QSaveFile writes to a temporary file and puts it in place of the target only at commit. When
    // opening or writing fails, a file already at that path keeps its contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The byte-order mark tells spreadsheet programs that the file is UTF-8.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // A failed write returns -1 and so never equals the size; commit is then not reached and the
    // temporary file is discarded.
    return file.write(bytes) == bytes.size() && file.commit();
}

void CReportList::ExportShownLines() {
    QFileDialog dialog(this, ResourceText(kExportCaption));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ResourceText(kExportFileFilter));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    CFileFolder::Prepare(dialog);
    const QString name = export_name_.isEmpty() ? ResourceText(128) : export_name_;
    dialog.selectFile(name + QStringLiteral(".csv"));
    if (CModalRunner::Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    // Done before the export, so the choice is remembered even when writing the file fails.
    CFileFolder::RememberChoice(dialog);
    const QString path = dialog.selectedFiles().constFirst();
    if (!ExportCsv(path)) {
        ShowMessage(this, ResourceText(kExportFailed).replace(QStringLiteral("%s"), path),
                    MessageButtons::kOk, MessageIcon::kWarning);
    }
}

void CReportList::keyPressEvent(QKeyEvent* event) {
    // Caught before the base class, whose own copy takes only the text of the current cell, not
    // the selected lines.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CReportList::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(ResourceText(kCopyText));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(FirstSelectedRow() >= 0);
    QAction* save = menu.addAction(ResourceText(kExportText));
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    QAction* chosen = menu.exec(event->globalPos());
    // A menu closed without a choice returns null, which matches neither action.
    if (chosen == copy) {
        CopySelection();
    } else if (chosen == save) {
        ExportShownLines();
    }
}

// The width a column needs in pixels: the largest of its title, the style's own hint and its
// widest measured cells, plus room for a check box in column 0, cut off at the cap. It goes over
// the lines of model_, not the shown rows, so hidden lines count and a change of filter asks for
// no new fit.
int CReportList::FittedWidth(int column) const {
    const QFontMetrics cells(font());
    const QFontMetrics titles(horizontalHeader()->font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    int width = titles.horizontalAdvance(titles_.value(column)) + margin + 8;
    if (sortable_) {
        // Room for the sort arrow.
        width += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
    }
    // And at least what the style itself asks for the title (its margins, its arrow).
    width = std::max(width, horizontalHeader()->sectionSizeHint(column));
    // Measuring every cell of a long list would take long: the cells that look widest are
    // measured exactly.
    std::array<std::pair<int, int>, kMeasuredCells> widest{};
    // The line -1 marks a place not filled, as happens with fewer than four lines. The estimate -1
    // lets even an empty cell, estimated at 0, take a place.
    widest.fill({-1, -1});
    const int count = model_.rowCount();
    for (int line = 0; line < count; ++line) {
        const int estimate = EstimatedWidth(model_.CellView(line, column));
        if (estimate > widest.back().first) {
            // The array stays sorted from widest to narrowest, so the last place is the one to
            // give up. With 10, 8, 5, 3 held, an estimate of 6 replaces the 3 and the sort leaves
            // 10, 8, 6, 5. An estimate equal to the last one is passed over.
            widest.back() = {estimate, line};
            std::sort(widest.begin(), widest.end(), std::greater<>());
        }
    }
    int cell_width = 0;
    for (const auto& [estimate, line] : widest) {
        if (line >= 0) {
            cell_width = std::max(cell_width, cells.horizontalAdvance(model_.Cell(line, column)));
        }
    }
    width = std::max(width, cell_width + margin);
    if (column == 0 && model_.Checkable()) {
        width += style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 6;
    }
    const int cap = cells.horizontalAdvance(QString(kCapCharacters, QChar(0x4E2D)));
    return std::min(width, cap);
}

// Sets the columns from what the operator chose or from the contents. Clearing fit_due_ at the
// start cancels a fit still queued after a load.
void CReportList::FitColumns() {
    fit_due_ = false;
    const int columns = model_.columnCount();
    const int last = LastColumn();
    sizing_ = true;
    for (int column = 0; column < columns; ++column) {
        const std::size_t i = static_cast<std::size_t>(column);
        // A width the operator chose wins even when the cells need more. With a layout width of 80
        // and a fitted width of 120 the column gets 120, but once dragged to 60 it stays at 60.
        if (column != last && i < operator_widths_.size() && operator_widths_[i] > 0) {
            setColumnWidth(column, operator_widths_[i]);
            continue;
        }
        const int layout = i < layout_widths_.size() ? layout_widths_[i] : 0;
        const int width = std::max(layout, FittedWidth(column));
        if (column == last) {
            // For the last column only the minimum is noted; StretchLastColumn sets the real width
            // after the others are final.
            last_width_ = width;
        } else {
            setColumnWidth(column, width);
        }
    }
    sizing_ = false;
    StretchLastColumn();
}

// The model's number of the rightmost visible column, found by display position, or -1 when there
// are no columns or all are hidden.
int CReportList::LastColumn() const {
    const QHeaderView* header = horizontalHeader();
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column)) {
            return column;
        }
    }
    return -1;
}

void CReportList::StretchLastColumn() {
    const int last = LastColumn();
    if (last < 0) {
        return;
    }
    const QHeaderView* header = horizontalHeader();
    int others = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (column != last && !header->isSectionHidden(column)) {
            others += header->sectionSize(column);
        }
    }
    // With a viewport of 700 and other columns of 380 in total, a last column needing 150 gets
    // 320. With a viewport of 500 only 120 are left, so it keeps 150 and the list scrolls
    // sideways.
    const int width = std::max(last_width_, viewport()->width() - others);
    // Setting nothing when the width already fits ends the round in which a new width changes the
    // viewport and resizeEvent calls this again. sizing_ is false after a change here, so a caller
    // finishes its own resizing before the call.
    if (header->sectionSize(last) != width) {
        sizing_ = true;
        setColumnWidth(last, width);
        sizing_ = false;
    }
}

void CReportList::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    StretchLastColumn();
}

void CReportList::ColumnResized(int column, int new_width) {
    // Only the operator's own resizing counts; the last column follows the list's width.
    if (sizing_ || column < 0 || static_cast<std::size_t>(column) >= operator_widths_.size() ||
        column == horizontalHeader()->count() - 1 || layout_name_.isEmpty()) {
        return;
    }
    operator_widths_[static_cast<std::size_t>(column)] = new_width;
    widths_dirty_ = true;
    save_timer_.start();
}

QString CReportList::LayoutKey() const {
    if (layout_name_.isEmpty()) {
        return {};
    }
    // Views of one class may show different columns (one per article kind): the titles tell
    // them apart.
    const QByteArray titles = titles_.join(QLatin1Char('\t')).toUtf8();
    const QByteArray digest =
        QCryptographicHash::hash(titles, QCryptographicHash::Sha1).toHex().left(8);
    // The name and the first eight hex digits of the titles' hash form a prefix, to which callers
    // add Widths or Sort. Changing, adding or reordering a title gives another key, so widths
    // saved for other columns are never applied to these.
    return QStringLiteral("List.%1.%2.").arg(layout_name_, QString::fromLatin1(digest));
}

void CReportList::RestoreLayout() {
    const QString key = LayoutKey();
    if (key.isEmpty()) {
        return;
    }
    const CSettings settings;
    if (const auto widths = settings.ReadText((key + QStringLiteral("Widths")).toStdString())) {
        const QStringList parts = ToQString(*widths).split(QLatin1Char(','));
        sizing_ = true;
        for (qsizetype i = 0;
             i < parts.size() && i < static_cast<qsizetype>(operator_widths_.size()); ++i) {
            bool ok = false;
            const int width = parts[i].toInt(&ok);
            // The saved text "120,,80" gives column 0 a width of 120 and column 2 one of 80; the
            // empty part fails the conversion and leaves column 1 alone. Values outside 1 to 4000
            // and parts beyond the last column are skipped in the same way.
            if (ok && width > 0 && width <= 4000) {
                operator_widths_[static_cast<std::size_t>(i)] = width;
                setColumnWidth(static_cast<int>(i), width);
            }
        }
        sizing_ = false;
    }
    if (!sortable_) {
        return;
    }
    if (const auto sort = settings.ReadText((key + QStringLiteral("Sort")).toStdString())) {
        const QStringList parts = ToQString(*sort).split(QLatin1Char(','));
        bool ok = false;
        const int column = parts.value(0).toInt(&ok);
        // "2,D" sorts by column 2 downwards; any second part other than D sorts upwards. A text
        // without exactly two parts, or with a column the list does not have, leaves the lines
        // unsorted by this step.
        if (ok && parts.size() == 2 && column >= 0 && column < model_.columnCount()) {
            model_.Sort(column,
                        parts[1] == QStringLiteral("D") ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
    }
}

// Sorts the lines again by the column and direction the model already holds. It does nothing while
// the list is not sortable or no column has been chosen.
void CReportList::ApplySort() {
    if (sortable_ && model_.SortColumn() >= 0) {
        model_.Sort(model_.SortColumn(), model_.SortDirection());
    }
}

void CReportList::SaveSort() const {
    const QString key = LayoutKey();
    if (key.isEmpty() || model_.SortColumn() < 0) {
        return;
    }
    const QString value =
        QStringLiteral("%1,%2")
            .arg(model_.SortColumn())
            .arg(model_.SortDirection() == Qt::DescendingOrder ? QStringLiteral("D")
                                                               : QStringLiteral("A"));
    CSettings().WriteText((key + QStringLiteral("Sort")).toStdString(), ToU16(value));
}

void CReportList::SaveLayout() {
    // The destructor calls this directly, possibly with the timer still running; stopping it keeps
    // the same widths from being written twice.
    save_timer_.stop();
    const QString key = LayoutKey();
    if (!widths_dirty_ || key.isEmpty()) {
        return;
    }
    widths_dirty_ = false;
    QStringList parts;
    for (const int width : operator_widths_) {
        // A column the operator never resized holds 0 and is saved as an empty part, which keeps
        // the later widths at their column's position and which RestoreLayout skips.
        parts.append(width > 0 ? QString::number(width) : QString());
    }
    CSettings().WriteText((key + QStringLiteral("Widths")).toStdString(), ToU16(parts.join(',')));
}

void CReportList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // Removing the current line leaves nothing selected. Left alone, a single-selection view
    // would select the next line, and with it run whatever that line's selection starts.
    const QModelIndex current = currentIndex();
    // start and end are rows of filter_, the numbering currentIndex() uses too, so they compare
    // directly. The index has to be cleared before the base class runs, since that is where the
    // next line would be chosen.
    if (current.isValid() && current.row() >= start && current.row() <= end) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}
