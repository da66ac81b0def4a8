/*
 * Lists the recorded changes newest first, a page at a time, and shows or undoes the selected one.
 * A refresh runs LoadRows, which copies the filters into query_, opens the store and reads the
 * first page; scrolling near the end then leads through ScrolledTo and LoadMore to ReadPage for
 * the next one. The paging rests on query_, oldest_id_, more_ and reading_, which have to stay in
 * step. Showing and undoing take the entry's id from the list line and read the details from
 * store_, so both do nothing while there is no store.
 */
#include "shell/history_view.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "data/change_undo.h"
#include "data/db_session.h"
#include "data/field_labels.h"
#include "data/history_recorder.h"
#include "data/history_retention.h"
#include "data/history_time.h"
#include "data/record.h"
#include "data/table_items.h"
#include "data/utf.h"
#include "shell/conflict_dlg.h"
#include "shell/control_id.h"
#include "shell/history_entry_dlg.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"

namespace {

// Ids of resource strings. Those filled by WithValues take their values in the order given at the
// call, so a text and its call have to change together.
constexpr int kTitle = 366;
constexpr int kColumnsString = 367;
constexpr int kCountLine = 368;
constexpr int kUnreadable = 369;
constexpr int kInsertWord = 372;
constexpr int kUpdateWord = 373;
constexpr int kDeleteWord = 374;
constexpr int kEntrySummary = 375;
constexpr int kUndoWord = 911;
constexpr int kUndoUnknown = 931;
constexpr int kUndoneWithoutPassword = 934;
constexpr int kUndoSecret = 912;
constexpr int kUndoOtherSite = 913;
constexpr int kUndoUnknownTable = 914;
constexpr int kUndoRowGone = 915;
constexpr int kUndoKeyTaken = 916;
constexpr int kUndoFailed = 917;
constexpr int kUndone = 918;
constexpr int kLinkDown = 906;
constexpr int kUndoDeleteQuestion = 919;
constexpr int kUndoChangedDeleteQuestion = 920;
constexpr int kUndoUpdateQuestion = 935;
constexpr int kPartialCountLine = 424;
constexpr int kOperatorOnMachine = 425;
constexpr int kOperatorLabel = 426;
constexpr int kTableLabel = 427;
constexpr int kKeyLabel = 428;
constexpr int kFromLabel = 429;
constexpr int kUntilLabel = 430;
constexpr int kSearchText = 431;
constexpr int kAnyDate = 432;

constexpr int kWidth = 520;
constexpr int kHeight = 280;
// The filter row, then the count line, above the list's own filter box.
constexpr int kFilterRowHeight = 12;
// Between a filter's label and its field.
constexpr int kLabelGap = 2;
// The count line ends 12 + 4 + 10 = 26 units below kFormMargin, so a taller filter row needs a
// larger value here too.
constexpr int kTop = 30;
// Lines from the end of the list at which the next page is read.
constexpr int kReadAhead = 20;

// A date field whose lowest date stands for "no bound".
QDateEdit* MakeDateFilter(QWidget* owner) {
    auto* date = new QDateEdit(owner);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    // The lowest date doubles as "no bound": Qt shows the special text for it, and DateBound
    // returns nothing. 2000-01-01 itself can therefore not serve as a bound.
    date->setMinimumDate(QDate(2000, 1, 1));
    date->setSpecialValueText(ResourceText(kAnyDate));
    date->setDate(date->minimumDate());
    return date;
}

// The start of the day (or of the day after), on the viewer's own clock.
std::optional<std::time_t> DateBound(const QDateEdit* date, int days_after) {
    if (date->date() == date->minimumDate()) {
        return std::nullopt;
    }
    return static_cast<std::time_t>(
        date->date().addDays(days_after).startOfDay().toSecsSinceEpoch());
}

// The changed columns of a line, by the labels the editors give them.
QString ColumnLabels(const CRecord& line) {
    return ToQString(
        CFieldLabels::ColumnList(line.GetString(u"table"), line.GetString(u"columns"), u", "));
}

// The column names of one change's table become the editors' labels; the name stays in the tip.
void LabelChangedColumns(QTableWidget* changes, const std::u16string& table) {
    // Run this once per table: the cell's text is taken as the column name, so a second run would
    // look up the label as a name and put it into the tip as well.
    for (int row = 0; row < changes->rowCount(); ++row) {
        QTableWidgetItem* item = changes->item(row, CHistoryEntryDlg::kColumnName);
        if (item != nullptr) {
            const std::u16string name = ToU16(item->text());
            item->setText(ToQString(CFieldLabels::Column(table, name)));
            item->setToolTip(ToQString(name));
        }
    }
}

}  // namespace

// The retention is told of each view that opens, and the destructor tells it of the closing, so
// the two calls must stay paired.
CHistoryView::CHistoryView(QWidget* parent) : CManageView(parent) {
    CHistoryRetention::WindowOpened();
}

CHistoryView::~CHistoryView() {
    // The list outlives this part of the view: its scrolling while it goes must not call here.
    if (list_ != nullptr) {
        disconnect(list_->verticalScrollBar(), nullptr, this, nullptr);
    }
    CHistoryRetention::WindowClosed();
}

void CHistoryView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kColumnsString;
    // Always newest first: a sort could only order the pages read so far.
    sortable_ = false;
    // This comes before the rest because the lines below use list_ and find both buttons by their
    // ids.
    BuildStandardForm(kListId, kWidth, kHeight, kTop,
                      {{kShowId, QStringLiteral("查看")}, {kUndoId, ResourceText(kUndoWord)}});
    connect(FindControl<QPushButton>(this, kShowId), &QPushButton::clicked, this,
            &CHistoryView::ShowSelected);
    connect(FindControl<QPushButton>(this, kUndoId), &QPushButton::clicked, this,
            &CHistoryView::UndoSelected);
    EnableWithSelection(FindControl(this, kShowId));
    EnableWithSelection(FindControl(this, kUndoId));
    SetListKeys(list_, 0, 0);
    BuildFilters();
    count_ = new QLabel;
    Place(count_, kCountId,
          QRect(kFormMargin, kFormMargin + kFilterRowHeight + 4, kWidth - 2 * kFormMargin, 10),
          Anchor::kWiden);
    SetCountLine(count_, kCountLine);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &CHistoryView::ScrolledTo);
}

// Lays the filters out from left to right, with x as the running edge. The first label is 24 wide
// and the gap 2, so its field starts at kFormMargin + 26 and the next label at kFormMargin + 86 +
// kControlGap.
void CHistoryView::BuildFilters() {
    struct Field {
        int label;
        int label_width;
        int id;
        int width;
    };
    // Labels, label gaps and fields take 72 + 10 + 308 = 390 units. Together with five control
    // gaps, the search button and the margins they have to fit into kWidth (520), as nothing in
    // this row is anchored to widen.
    constexpr Field kFields[] = {
        {kOperatorLabel, 24, kOperatorFilterId, 60}, {kTableLabel, 12, kTableFilterId, 70},
        {kKeyLabel, 12, kKeyFilterId, 50},           {kFromLabel, 12, kFromFilterId, 64},
        {kUntilLabel, 12, kUntilFilterId, 64},
    };
    int x = kFormMargin;
    for (const Field& field : kFields) {
        auto* label = new QLabel(ResourceText(field.label));
        Place(label, 0, QRect(x, kFormMargin + 2, field.label_width, 10), Anchor::kFixed);
        x += field.label_width + kLabelGap;
        QWidget* edit = nullptr;
        // The dates start no search when they change; they count from the next refresh, by the
        // search button or Enter in a text field.
        if (field.id == kFromFilterId || field.id == kUntilFilterId) {
            edit = MakeDateFilter(this);
        } else {
            auto* line = new QLineEdit;
            line->setClearButtonEnabled(true);
            connect(line, &QLineEdit::returnPressed, this, &CManageView::Refresh);
            edit = line;
        }
        Place(edit, field.id, QRect(x, kFormMargin, field.width, kFilterRowHeight), Anchor::kFixed);
        x += field.width + kControlGap;
    }
    QPushButton* search =
        AddButton(kSearchId, ResourceText(kSearchText),
                  QRect(x, kFormMargin - 1, kButtonWidth, kButtonHeight), Anchor::kFixed);
    connect(search, &QPushButton::clicked, this, &CManageView::Refresh);
}

// Reads the filter fields as they stand now. Empty text fields go into the query as empty strings
// and unset dates as missing bounds.
HistoryQuery CHistoryView::Filters() const {
    HistoryQuery query;
    query.operator_name = ToU16(FindControl<QLineEdit>(this, kOperatorFilterId)->text().trimmed());
    query.table = ToU16(FindControl<QLineEdit>(this, kTableFilterId)->text().trimmed());
    query.key = ToU16(FindControl<QLineEdit>(this, kKeyFilterId)->text().trimmed());
    // The period takes in both of its days whole.
    query.from = DateBound(FindControl<QDateEdit>(this, kFromFilterId), 0);
    query.until = DateBound(FindControl<QDateEdit>(this, kUntilFilterId), 1);
    query.limit = kPageLines;
    return query;
}

// Starts the list over. The paging state is reset before the store is opened, so that a failed
// opening leaves no earlier position behind and LoadMore stays shut.
bool CHistoryView::LoadRows() {
    loaded_ = 0;
    oldest_id_ = 0;
    more_ = false;
    // Later pages use this copy and not the fields: an operator who types into a filter without
    // searching still gets further pages of the list he sees.
    query_ = Filters();
    std::string error;
    store_ = CHistoryRecorder::OpenForReading(error);
    if (store_ == nullptr) {
        if (!error.empty()) {
            ShowMessage(this,
                        WithValues(ResourceText(kUnreadable), {QString::fromStdString(error)}),
                        MessageButtons::kOk, MessageIcon::kWarning);
        }
        // Nothing recorded here yet, or the message is said: the list is simply empty.
        return true;
    }
    // The result can be ignored: on failure ReadPage has already shown its message and cleared
    // more_, and the list keeps whatever was read.
    ReadPage();
    return true;
}

// Appends the page that follows oldest_id_, which is 0 for the first page. On failure it clears
// more_, so that scrolling does not bring up the same message again and again; the next refresh
// tries afresh.
bool CHistoryView::ReadPage() {
    HistoryQuery query = query_;
    query.before_id = oldest_id_;
    const std::optional<std::vector<HistoryEntry>> entries = store_->Entries(query);
    if (!entries) {
        more_ = false;
        ShowMessage(
            this, WithValues(ResourceText(kUnreadable), {QString::fromStdString(store_->Where())}),
            MessageButtons::kOk, MessageIcon::kWarning);
        return false;
    }
    for (const HistoryEntry& entry : *entries) {
        // The names set here are the ones RowCells and ColumnLabels read back, so a renamed or
        // added value has to change in both places.
        CRecord line;
        line.SetInt(u"id", entry.id);
        // In the viewer's zone, whichever zone the entry was written in.
        line.SetString(u"time", CHistoryTime::Shown(entry));
        line.SetString(u"operator", entry.operator_name);
        line.SetString(u"machine", entry.machine);
        line.SetString(u"server", entry.server);
        line.SetString(u"database", entry.database);
        line.SetString(u"table", entry.table);
        line.SetString(u"key", entry.key);
        line.SetInt(u"action", static_cast<int>(entry.action));
        line.SetString(u"columns", entry.columns);
        InsertRow(line);
        ++loaded_;
        // The last entry read bounds the next page through before_id. The pages join without gaps
        // or repeats only while the store hands entries over from newest to oldest.
        oldest_id_ = entry.id;
    }
    // A full page means that more may follow. When the entries fill their pages exactly, one
    // further read brings nothing and clears more_.
    more_ = static_cast<int>(entries->size()) == query.limit;
    return true;
}

// Reads one more page and tells whether it added a line. It gives false when nothing is left, when
// no store is open, or when a read is already running.
bool CHistoryView::LoadMore() {
    if (!more_ || reading_ || store_ == nullptr) {
        return false;
    }
    // Inserting rows moves the scroll range, and a message box runs its own event loop; both can
    // lead back here through ScrolledTo. The flag keeps a second read from starting with a
    // half-updated oldest_id_.
    reading_ = true;
    const int before = loaded_;
    ReadPage();
    reading_ = false;
    list_->FitColumns();
    ShowLoadedCount();
    return loaded_ > before;
}

// Asks for the next page once the bar is within kReadAhead of its end: with a maximum of 200, from
// value 180 on. Several scroll steps may each queue a check, but after the first has added its
// page the others usually find the end further away.
void CHistoryView::ScrolledTo(int value) {
    if (!more_ || reading_ || value < list_->verticalScrollBar()->maximum() - kReadAhead) {
        return;
    }
    // After the scroll has been handled, and only if the list is still at its end then: a
    // refresh empties the list (the bar goes to 0) before it reads its first page.
    QTimer::singleShot(0, this, [this] {
        const QScrollBar* bar = list_->verticalScrollBar();
        // The test for a maximum above 0 matters for an emptied list: there 0 >= 0 - 20 would
        // hold, and a page would be asked for.
        if (bar->maximum() > 0 && bar->value() >= bar->maximum() - kReadAhead) {
            LoadMore();
        }
    });
}

void CHistoryView::AfterRefresh() {
    ShowLoadedCount();
}

void CHistoryView::ShowLoadedCount() {
    // While more_ is set the number covers only the lines read so far, so another text is chosen.
    // The text is set first and the line updated after it.
    SetCountLine(count_, more_ ? kPartialCountLine : kCountLine);
    UpdateCountLine();
}

// The cells must keep the order of the columns string and of the column constants that ShowEntry
// uses to read them back.
QStringList CHistoryView::RowCells(const CRecord& record) const {
    // An action value that matches none of the cases keeps the word for an update.
    int word = kUpdateWord;
    switch (static_cast<HistoryEntry::Action>(record.GetInt(u"action"))) {
        case HistoryEntry::Action::kInsert:
            word = kInsertWord;
            break;
        case HistoryEntry::Action::kDelete:
            word = kDeleteWord;
            break;
        case HistoryEntry::Action::kUpdate:
            break;
    }
    return {ToQString(record.GetString(u"time")),
            ToQString(record.GetString(u"operator")),
            ToQString(record.GetString(u"machine")),
            ToQString(record.GetString(u"server")),
            ToQString(record.GetString(u"database")),
            ToQString(record.GetString(u"table")),
            ToQString(record.GetString(u"key")),
            ResourceText(word),
            ColumnLabels(record)};
}

std::unique_ptr<CRecord> CHistoryView::MakeRecord(std::int64_t id) const {
    auto record = std::make_unique<CRecord>();
    record->SetInt(u"id", id);
    return record;
}

bool CHistoryView::RunEditor(std::int64_t&) {
    // The history is never edited.
    return false;
}

void CHistoryView::ActivateRow(int row) {
    ShowEntry(row);
}

void CHistoryView::ShowSelected() {
    ShowEntry(list_->FirstSelectedRow());
}

// Builds the summary from the list's own cells, so it reads just as the line does; only the
// changed columns come from the store. A row outside the list is ignored.
void CHistoryView::ShowEntry(int row) {
    if (store_ == nullptr || row < 0 || row >= list_->Lines().rowCount()) {
        return;
    }
    const CListModel& lines = list_->Lines();
    const QString machine = lines.Cell(row, kMachine);
    // An entry without a machine name shows the operator alone instead of a text with an empty
    // place in it.
    const QString who = machine.isEmpty() ? lines.Cell(row, kOperator)
                                          : WithValues(ResourceText(kOperatorOnMachine),
                                                       {lines.Cell(row, kOperator), machine});
    const QString summary = WithValues(
        ResourceText(kEntrySummary),
        {lines.Cell(row, kTime), who, lines.Cell(row, kServer), lines.Cell(row, kDatabase),
         lines.Cell(row, kAction), lines.Cell(row, kTable), lines.Cell(row, kKey)});
    CHistoryEntryDlg dialog(*store_, lines.ItemData(row), summary, this);
    // The labels are put in before the dialog runs, so the raw column names are never seen outside
    // the tips.
    LabelChangedColumns(dialog.Table(), ToU16(lines.Cell(row, kTable)));
    CModalRunner::Run(dialog);
}

// Undoes the selected change through CChangeUndo, which asks back through the three questions set
// up here. The outcomes split in three: done tells the other views and refreshes, nothing done
// ends silently, and the remaining ones share the warning at the end.
void CHistoryView::UndoSelected() {
    const int row = list_->FirstSelectedRow();
    if (store_ == nullptr || row < 0 || row >= list_->Lines().rowCount()) {
        return;
    }
    // The entry is read again by its id because the list line holds no values, while the questions
    // below need entry->changes.
    const std::optional<HistoryEntry> entry = store_->Entry(list_->Lines().ItemData(row));
    if (!entry) {
        ShowMessage(
            this, WithValues(ResourceText(kUnreadable), {QString::fromStdString(store_->Where())}),
            MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    const QString table = ToQString(entry->table);
    const QString key = ToQString(entry->key);
    // The questions capture locals of this method by reference, so they may be called only while
    // it runs and must not be kept beyond it.
    CChangeUndo::Questions questions;
    const std::u16string table_name = entry->table;
    questions.conflicts = [this, &table_name](const std::vector<ColumnConflict>& conflicts) {
        return CConflictDlg::Ask(
            conflicts,
            [&table_name](const std::u16string& column) {
                return ToQString(CFieldLabels::Column(table_name, column));
            },
            this);
    };
    // The row as the operator knows it: its word and name (as inserted, or as stored now).
    const auto inserted = [&entry](std::u16string_view column) {
        for (const HistoryChange& change : entry->changes) {
            if (change.column == column) {
                return change.new_value;
            }
        }
        // A column the entry did not record gives an empty text.
        return std::u16string();
    };
    // The columns passed in decide the wording: with none the plain question is asked, otherwise
    // the one that lists them, so the operator sees which later changes would go with the row.
    questions.confirm_delete = [this, &entry, &table,
                                &inserted](const std::vector<ColumnConflict>& changed) {
        const QString item = ToQString(CTableItems::Describe(entry->table, entry->key, inserted));
        QStringList columns;
        for (const ColumnConflict& column : changed) {
            columns << ToQString(CFieldLabels::Column(table.toStdU16String(), column.column));
        }
        const QString question = changed.empty()
                                     ? WithValues(ResourceText(kUndoDeleteQuestion), {item})
                                     : WithValues(ResourceText(kUndoChangedDeleteQuestion),
                                                  {item, columns.join(QStringLiteral("、"))});
        return ShowMessage(this, question, MessageButtons::kYesNo, MessageIcon::kQuestion) ==
               MessageAnswer::kYes;
    };
    // Here the row is named from its stored values, not from the entry as for a delete, and the
    // question lists the columns that the entry changed.
    questions.confirm_update = [this, &entry](const CRecord& stored) {
        const QString item = ToQString(CTableItems::Describe(
            entry->table, entry->key,
            [&stored](std::u16string_view column) { return stored.GetString(column); }));
        QStringList columns;
        for (const HistoryChange& change : entry->changes) {
            columns << ToQString(CFieldLabels::Column(entry->table, change.column));
        }
        const QString question = WithValues(ResourceText(kUndoUpdateQuestion),
                                            {item, columns.join(QStringLiteral("、"))});
        return ShowMessage(this, question, MessageButtons::kYesNo, MessageIcon::kQuestion) ==
               MessageAnswer::kYes;
    };
    // The undo gets the server and database as the recorder wrote them, port included, so they
    // have the same form as those in the entries.
    const CHistoryRecorder::Session& session = CHistoryRecorder::CurrentSession();
    CChangeUndo undo(CDbSession::Current(), session.server, session.database);
    QString message;
    switch (undo.Undo(*entry, questions)) {
        case CChangeUndo::Result::kDone:
            // This goes out before the message box, so that the news does not wait for the
            // operator to close it.
            TellRowChanged(this, entry->table);
            ShowMessage(this, kUndone, MessageButtons::kOk, MessageIcon::kNone);
            Refresh();
            return;
        case CChangeUndo::Result::kDoneWithoutSecret:
            TellRowChanged(this, entry->table);
            ShowMessage(this, kUndoneWithoutPassword, MessageButtons::kOk, MessageIcon::kWarning);
            Refresh();
            return;
        case CChangeUndo::Result::kNothing:
            return;
        case CChangeUndo::Result::kSecret:
            message = ResourceText(kUndoSecret);
            break;
        case CChangeUndo::Result::kOtherSite:
            message = WithValues(ResourceText(kUndoOtherSite),
                                 {ToQString(entry->server), ToQString(entry->database)});
            break;
        case CChangeUndo::Result::kUnknownTable:
            message = WithValues(ResourceText(kUndoUnknownTable), {table});
            break;
        case CChangeUndo::Result::kRowGone:
            message = ResourceText(kUndoRowGone);
            break;
        case CChangeUndo::Result::kKeyTaken:
            message = WithValues(ResourceText(kUndoKeyTaken), {table, key});
            break;
        case CChangeUndo::Result::kFailed:
            // The connection is checked only after the failure, to tell a lost link from an undo
            // that failed for another reason.
            message = ResourceText(CDbSession::IsConnected() ? kUndoFailed : kLinkDown);
            break;
        case CChangeUndo::Result::kUnknown:
            message = ResourceText(kUndoUnknown);
            break;
    }
    ShowMessage(this, message, MessageButtons::kOk, MessageIcon::kWarning);
}
