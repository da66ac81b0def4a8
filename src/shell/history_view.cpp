#include "shell/history_view.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <optional>

#include "data/change_history.h"
#include "data/field_labels.h"
#include "data/history_recorder.h"
#include "data/record.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/history_entry_dlg.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"

namespace {

constexpr int kTitle = 366;
constexpr int kColumnsString = 367;
constexpr int kCountLine = 368;
constexpr int kUnreadable = 369;
constexpr int kInsertWord = 372;
constexpr int kUpdateWord = 373;
constexpr int kDeleteWord = 374;
constexpr int kEntrySummary = 375;

constexpr int kWidth = 520;
constexpr int kHeight = 280;
constexpr int kFilterHeight = 20;

// The changed columns of a line, by the labels the editors give them.
QString ColumnLabels(const CRecord& line) {
    return ToQString(
        CFieldLabels::ColumnList(line.GetString(u"table"), line.GetString(u"columns"), u", "));
}

// The column names of one change's table become the editors' labels; the name stays in the tip.
void LabelChangedColumns(QTableWidget* changes, const std::u16string& table) {
    for (int row = 0; row < changes->rowCount(); ++row) {
        QTableWidgetItem* item = changes->item(row, CHistoryEntryDlg::kColumnName);
        if (item != nullptr) {
            const std::u16string name = ToU16(item->text());
            item->setText(ToQString(CFieldLabels::Column(table, name)));
            item->setToolTip(ToQString(name));
        }
    }
}

// The history file of this session, or the user's own when nothing records.
std::filesystem::path HistoryFile() {
    return CHistoryRecorder::Active() ? CHistoryRecorder::File() : CChangeHistory::DefaultFile();
}

}  // namespace

CHistoryView::CHistoryView(QWidget* parent) : CManageView(parent) {}

void CHistoryView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kColumnsString;
    BuildStandardForm(kListId, kWidth, kHeight, kFilterHeight, {{kShowId, QStringLiteral("查看")}});
    connect(FindControl<QPushButton>(this, kShowId), &QPushButton::clicked, this,
            &CHistoryView::ShowSelected);
    EnableWithSelection(FindControl(this, kShowId));
    SetListKeys(list_, 0, 0);
    count_ = new QLabel;
    Place(count_, kCountId, QRect(kFormMargin, kFormMargin + 2, kWidth - 2 * kFormMargin, 10),
          Anchor::kWiden);
    SetCountLine(count_, kCountLine);
}

bool CHistoryView::LoadRows() {
    loaded_ = 0;
    const std::filesystem::path file = HistoryFile();
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        // Nothing was ever recorded here.
        return true;
    }
    CChangeHistory history;
    std::optional<std::vector<HistoryEntry>> entries;
    if (history.Open(file)) {
        entries = history.Entries();
    }
    if (!entries) {
        ShowMessage(this,
                    WithValues(ResourceText(kUnreadable), {QString::fromStdString(file.string())}),
                    MessageButtons::kOk, MessageIcon::kWarning);
        // The message is said here: the list is simply empty.
        return true;
    }
    for (const HistoryEntry& entry : *entries) {
        CRecord line;
        line.SetInt(u"id", entry.id);
        line.SetString(u"time", entry.time);
        line.SetString(u"operator", entry.operator_name);
        line.SetString(u"server", entry.server);
        line.SetString(u"database", entry.database);
        line.SetString(u"table", entry.table);
        line.SetString(u"key", entry.key);
        line.SetInt(u"action", static_cast<int>(entry.action));
        line.SetString(u"columns", entry.columns);
        InsertRow(line);
        ++loaded_;
    }
    return true;
}

void CHistoryView::AfterRefresh() {
    ShowCount(loaded_);
}

QStringList CHistoryView::RowCells(const CRecord& record) const {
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

void CHistoryView::ShowEntry(int row) {
    if (row < 0 || row >= list_->Lines().rowCount()) {
        return;
    }
    const CListModel& lines = list_->Lines();
    const QString summary =
        WithValues(ResourceText(kEntrySummary),
                   {lines.Cell(row, kTime), lines.Cell(row, kOperator), lines.Cell(row, kServer),
                    lines.Cell(row, kDatabase), lines.Cell(row, kAction), lines.Cell(row, kTable),
                    lines.Cell(row, kKey)});
    CHistoryEntryDlg dialog(HistoryFile(), lines.ItemData(row), summary, this);
    LabelChangedColumns(dialog.Table(), ToU16(lines.Cell(row, kTable)));
    CModalRunner::Run(dialog);
}
