#include "shell/row_actions.h"

#include <algorithm>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/delete_rows.h"
#include "data/record.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/record_editor.h"
#include "shell/report_list.h"

namespace {

// Up to this many lines are named in a delete question; a last line counts the others.
constexpr qsizetype kNamedLines = 10;
constexpr int kMoreLines = 3202;
constexpr int kOutcomeUnknownString = 932;

}  // namespace

CRowActions::CRowActions(QWidget* owner, CReportList* list, Hooks hooks)
    : owner_(owner), list_(list), hooks_(std::move(hooks)) {
    if (!hooks_.row_key) {
        hooks_.row_key = [](const CRecord& record) { return record.GetInt64(u"id"); };
    }
}

int CRowActions::InsertRow(const CRecord& record) {
    return list_->Lines().AppendRow(hooks_.row_cells(record), hooks_.row_key(record));
}

void CRowActions::UpdateRow(int row, const CRecord& record) {
    list_->Lines().SetCells(row, hooks_.row_cells(record));
}

void CRowActions::NewRow() {
    std::int64_t id = 0;
    if (!hooks_.run_editor(id)) {
        return;
    }
    std::unique_ptr<CRecord> record = hooks_.make_record(id);
    if (CDbSession::Current().LoadRecord(*record)) {
        list_->SelectRow(InsertRow(*record));
    }
}

void CRowActions::EditSelectedRow() {
    const int row = list_->FirstSelectedRow();
    if (row >= 0) {
        EditRow(row);
    }
}

void CRowActions::EditRow(int row) {
    if (row < 0 || row >= list_->Lines().rowCount()) {
        return;
    }
    const std::int64_t key = list_->Lines().ItemData(row);
    std::int64_t id = key;
    const bool saved = hooks_.run_editor(id);
    // While the editor was open a list still filling may have been sorted: the line is found
    // again by its key.
    row = LineOf(row, key);
    if (row < 0) {
        return;
    }
    std::unique_ptr<CRecord> record = hooks_.make_record(id);
    // The row as the editor last read it (a cancel, a save that wrote nothing) or wrote it needs
    // no reading again, unless the server stores it otherwise than written (the record says);
    // a row the editor did not tell of is read.
    CDbConnection::Lookup lookup = CDbConnection::Lookup::kFailed;
    switch (CRecordEditor::RowAsLastRead(record->TableName(), id, *record)) {
        case CRecordEditor::RowRead::kFound:
            lookup = CDbConnection::Lookup::kFound;
            break;
        case CRecordEditor::RowRead::kWritten:
            lookup = record->StoredDiffersFromWritten() ? CDbSession::Current().FindRecord(*record)
                                                        : CDbConnection::Lookup::kFound;
            break;
        case CRecordEditor::RowRead::kMissing:
            lookup = CDbConnection::Lookup::kMissing;
            break;
        case CRecordEditor::RowRead::kUnknown:
            lookup = CDbSession::Current().FindRecord(*record);
            break;
    }
    switch (lookup) {
        case CDbConnection::Lookup::kFound:
            if (saved) {
                UpdateRow(row, *record);
            }
            break;
        case CDbConnection::Lookup::kMissing:
            // Another administrator deleted the row: its line must not stay as if it were there.
            list_->Lines().RemoveRow(row);
            break;
        case CDbConnection::Lookup::kFailed:
            break;
    }
}

int CRowActions::LineOf(int row, std::int64_t key) const {
    const CListModel& lines = list_->Lines();
    if (row >= 0 && row < lines.rowCount() && lines.ItemData(row) == key) {
        return row;
    }
    return lines.FindItemData(key);
}

CRowActions::Chosen CRowActions::ChosenForDelete() const {
    Chosen chosen;
    const CListModel& lines = list_->Lines();
    if (lines.Checkable() && !lines.ChecksLocked()) {
        // Lines that the filter hides take part in no action, ticked or not.
        for (const int row : list_->ShownRows()) {
            if (lines.IsChecked(row)) {
                chosen.rows.push_back(row);
            }
        }
        std::sort(chosen.rows.begin(), chosen.rows.end());
        if (!chosen.rows.empty()) {
            chosen.ticked = true;
            return chosen;
        }
    }
    chosen.rows = list_->SelectedRows();
    return chosen;
}

QString CRowActions::DeleteQuestion(const Chosen& chosen) const {
    const CListModel& lines = list_->Lines();
    if (chosen.rows.size() == 1 && !chosen.ticked) {
        return hooks_.delete_question(lines.Cell(chosen.rows.front(), hooks_.name_column));
    }
    QStringList names;
    for (const int row : chosen.rows) {
        if (names.size() == kNamedLines) {
            names << ResourceText(kMoreLines)
                         .replace(QStringLiteral("%d"),
                                  QString::number(chosen.rows.size() - kNamedLines));
            break;
        }
        names << QStringLiteral("“%1”").arg(lines.Cell(row, hooks_.name_column));
    }
    return WithValues(
        ResourceText(chosen.ticked ? hooks_.ticked_question : hooks_.selected_question),
        {QString::number(chosen.rows.size()), names.join(QLatin1Char('\n'))});
}

void CRowActions::DeleteSelectedRow() {
    const Chosen chosen = ChosenForDelete();
    if (chosen.rows.empty()) {
        if (hooks_.nothing_chosen != 0) {
            ShowMessage(owner_, hooks_.nothing_chosen, MessageButtons::kOk, MessageIcon::kNone);
        }
        return;
    }
    if (ShowMessage(owner_, DeleteQuestion(chosen), MessageButtons::kYesNo,
                    MessageIcon::kQuestion) != MessageAnswer::kYes) {
        return;
    }
    // The keys are taken before the first delete: the list may change under the question and
    // while the rows go, and each line is found again by its key.
    std::vector<std::pair<int, std::int64_t>> keys;
    for (const int row : chosen.rows) {
        keys.emplace_back(row, list_->Lines().ItemData(row));
    }
    std::vector<std::unique_ptr<CRecord>> records;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        records.push_back(hooks_.make_record(it->second));
    }
    const std::vector<CGuardedWrite::Outcome> outcomes =
        DeleteRecords(CDbSession::Current(), records);
    bool unknown = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& [row, key] = keys[keys.size() - 1 - i];
        // A row deleted, or already gone, leaves the list; one that stays is still stored.
        if (outcomes[i] == CGuardedWrite::Outcome::kSaved ||
            outcomes[i] == CGuardedWrite::Outcome::kGone) {
            const int line = LineOf(row, key);
            QString name;
            if (line >= 0) {
                name = list_->Lines().Cell(line, hooks_.name_column);
                list_->Lines().RemoveRow(line);
            }
            if (outcomes[i] == CGuardedWrite::Outcome::kSaved && hooks_.deleted) {
                hooks_.deleted(key, name);
            }
        }
        unknown = unknown || outcomes[i] == CGuardedWrite::Outcome::kUnknown;
    }
    if (unknown) {
        ShowMessage(owner_, kOutcomeUnknownString, MessageButtons::kOk, MessageIcon::kWarning);
    }
}
