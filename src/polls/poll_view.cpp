#include "polls/poll_view.h"

#include <QItemSelectionModel>
#include <QPushButton>

#include <tuple>
#include <utility>

#include "data/column_spec.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/guarded_write.h"
#include "data/string_table.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "polls/poll_option_record.h"
#include "polls/poll_record.h"
#include "polls/vote_share_delegate.h"
#include "shell/button_mnemonics.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kTitle = 204;
constexpr int kPollColumns = 203;
constexpr int kOptionColumns = 205;
constexpr int kYes = 202;
constexpr int kNo = 206;
constexpr int kEnabled = 209;
constexpr int kDisabled = 210;
constexpr int kSwitchLabel = 211;
constexpr int kOptionQuestion = 212;
constexpr int kOutcomeUnknown = 932;
// The option list's column of vote counts.
constexpr int kVotesColumn = 2;

QString Mark(bool on) {
    return ResourceText(on ? kYes : kNo);
}

}  // namespace

CPollView::CPollView(QWidget* parent) : CManageView(parent) {}

CPollView::~CPollView() = default;

void CPollView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kPollColumns;
    sortable_ = false;

    constexpr int kWidth = 600;
    constexpr int kHeight = 260;
    constexpr int kPollWidth = 300;
    SetFormSize(kWidth, kHeight);

    const int button_y = kHeight - kFormMargin - kButtonHeight;
    const int list_height = button_y - kControlGap - kFormMargin;
    std::tie(list_, options_) = AddSplitLists(
        kPollListId, kOptionListId,
        QRect(kFormMargin, kFormMargin, kWidth - 2 * kFormMargin, list_height), kPollWidth);
    options_->SetColumns(
        CReportList::ColumnsOf(CColumnSpec::ParsePlainColumns(CStringTable::Get(kOptionColumns))));
    options_->setItemDelegateForColumn(kVotesColumn,
                                       new CVoteShareDelegate(*options_, kVotesColumn, options_));

    const BottomRow bottom = AddBottomRow(kWidth, kHeight,
                                          {{1005, QStringLiteral("新增投票")},
                                           {1006, QStringLiteral("修改投票")},
                                           {kSwitchId, QStringLiteral("禁用投票")},
                                           {kNewOptionId, QStringLiteral("新增选项")},
                                           {kEditOptionId, QStringLiteral("修改选项")},
                                           {kDeleteOptionId, QStringLiteral("删除选项")}});
    switch_ = FindControl<QPushButton>(this, kSwitchId);

    option_rows_ = std::make_unique<CRowActions>(
        this, options_,
        CRowActions::Hooks{
            [](std::int64_t id) {
                return std::make_unique<CPollOptionRecord>(static_cast<int>(id));
            },
            [this](std::int64_t& id) { return RunOptionEditor(id); },
            [](const CRecord& record) {
                return QStringList{ToQString(record.GetString(u"name")),
                                   QString::number(record.GetInt(u"subitemvalue")),
                                   QString::number(record.GetInt(u"votenum"))};
            },
            [](const QString& text) {
                return ResourceText(kOptionQuestion).replace(QStringLiteral("%s"), text);
            }});

    connect(FindControl<QPushButton>(this, 1005), &QPushButton::clicked, this,
            &CManageView::NewRow);
    connect(FindControl<QPushButton>(this, 1006), &QPushButton::clicked, this,
            &CManageView::EditSelectedRow);
    connect(switch_, &QPushButton::clicked, this, &CPollView::SwitchSelectedPoll);
    connect(FindControl<QPushButton>(this, kNewOptionId), &QPushButton::clicked, this,
            [this] { option_rows_->NewRow(); });
    connect(FindControl<QPushButton>(this, kEditOptionId), &QPushButton::clicked, this,
            [this] { option_rows_->EditSelectedRow(); });
    connect(FindControl<QPushButton>(this, kDeleteOptionId), &QPushButton::clicked, this,
            [this] { option_rows_->DeleteSelectedRow(); });
    connect(options_, &CReportList::RowActivated, this,
            [this](int row) { option_rows_->EditRow(row); });
    connect(bottom.refresh, &QPushButton::clicked, this, &CManageView::Refresh);
    connect(bottom.close, &QPushButton::clicked, this, &CManageView::CloseRequested);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CPollView::PollsSelected);
    // An editor may switch the selected poll too: the label follows its rewritten line.
    connect(&list_->Lines(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                const Selection poll = SelectedRow();
                if (poll.found && poll.row >= first.row() && poll.row <= last.row()) {
                    LabelSwitch(list_->Lines().Cell(poll.row, kStatus) == ResourceText(kEnabled));
                }
            });

    SetListKeys(list_, 1005, 0);
    SetListKeys(options_, kNewOptionId, kDeleteOptionId);
    EnableWithSelection(FindControl(this, 1006));
    // With no poll selected the switch has nothing to switch.
    EnableWithSelection(switch_);
    EnableWithSelection(FindControl(this, kNewOptionId));
    EnableWithSelection(FindControl(this, kEditOptionId), options_);
    EnableWithSelection(FindControl(this, kDeleteOptionId), options_);
}

// The options shown belong to a poll selected before the reload, so they go first. PollsSelected
// fills the list again once a poll line becomes selected.
bool CPollView::LoadRows() {
    options_->Lines().Clear();
    return StreamRows<CPollRecord>(CPollRecord().SelectSql(),
                                   [this](const CPollRecord& poll) { InsertRow(poll); });
}

// The cells must follow the order of the Column enum, because the switch label is read back from
// the kStatus cell. A flag of 5 has bits 0x1 and 0x4 and gives yes twice; a flag of 4 gives no,
// then yes.
QStringList CPollView::RowCells(const CRecord& record) const {
    const int flag = record.GetInt(u"flag");
    const std::u16string start = record.GetString(u"starttime");
    // The start time is cut at its first space: "2024-05-01 10:20:00" shows as "2024-05-01".
    // Without a space, find gives npos and the whole text stays.
    return {ToQString(record.GetString(u"name")),
            Mark((flag & CPollRecord::kMultipleChoiceBit) != 0),
            Mark((flag & CPollRecord::kAnonymousBit) != 0),
            ResourceText((record.GetInt(u"enable") & 0xFF) != 0 ? kEnabled : kDisabled),
            ToQString(std::u16string_view(start).substr(0, start.find(u' ')))};
}

std::unique_ptr<CRecord> CPollView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CPollRecord>(static_cast<int>(id));
}

bool CPollView::RunEditor(std::int64_t& id) {
    CPollDlg dialog(static_cast<int>(id), this);
    return RunSavingEditor(dialog, id);
}

// Gives 0 when no poll is selected.
int CPollView::SelectedPoll() const {
    const Selection poll = SelectedRow();
    return poll.found ? static_cast<int>(poll.id) : 0;
}

bool CPollView::RunOptionEditor(std::int64_t& id) {
    CPollOptionDlg dialog(static_cast<int>(id), SelectedPoll(), this);
    return RunSavingEditor(dialog, id);
}

// Each option goes through option_rows_, so a loaded line gets its cells from the same hook as one
// that was edited.
void CPollView::LoadOptions(int poll_id) {
    FillList<CPollOptionRecord>(
        options_, PollOptionsSql(poll_id),
        [this](const CPollOptionRecord& option) { option_rows_->InsertRow(option); });
}

// The argument holds only what this change added to the selection, while SelectedRow tells what is
// selected now. The switch follows the second, the option list the first.
void CPollView::PollsSelected(const QItemSelection& selected) {
    // The switch follows the poll list's selection changes only; it starts enabled.
    const Selection poll = SelectedRow();
    switch_->setEnabled(poll.found);
    if (poll.found) {
        LabelSwitch(list_->Lines().Cell(poll.row, kStatus) == ResourceText(kEnabled));
    }
    // Only a line that has just become selected changes the option list; losing the selection
    // leaves the options of the poll selected last.
    const QModelIndexList lines = selected.indexes();
    // A selected line can contribute an index per column; the first is enough to find the line,
    // whose item data is the poll's id.
    if (!lines.isEmpty()) {
        LoadOptions(static_cast<int>(list_->Lines().ItemData(list_->LineOf(lines.first()))));
    }
}

void CPollView::LabelSwitch(bool enabled) {
    SetButtonWords(
        switch_, ResourceText(kSwitchLabel)
                     .replace(QStringLiteral("%s"), ResourceText(enabled ? kDisabled : kEnabled)));
}

void CPollView::SwitchSelectedPoll() {
    const Selection poll = SelectedRow();
    if (!poll.found) {
        return;
    }
    CDbConnection& db = CDbSession::Current();
    CPollRecord record(static_cast<int>(poll.id));
    if (!db.LoadRecord(record)) {
        return;
    }
    // Only the switch is written, and only while it is as read.
    CPollRecord switched = record;
    switched.SetEnabled(!record.IsEnabled());
    CPollRecord stored(static_cast<int>(poll.id));
    switch (CGuardedWrite::Update(db, record, switched, stored)) {
        case CGuardedWrite::Outcome::kSaved:
            // Rewriting the line relabels the switch.
            UpdateRow(poll.row, switched);
            return;
        case CGuardedWrite::Outcome::kChanged:
            // Switched by another administrator meanwhile: the line shows it as it is now.
            UpdateRow(poll.row, stored);
            return;
        case CGuardedWrite::Outcome::kUnknown:
            ShowMessage(this, kOutcomeUnknown, MessageButtons::kOk, MessageIcon::kWarning);
            return;
        default:
            return;
    }
}

std::vector<std::u16string> CPollView::TablesShown() const {
    return {MakeRecord(0)->TableName(), u"votesubitems"};
}
