#include "shell/row_actions.h"

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "shell/message_box.h"
#include "shell/report_list.h"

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
    switch (CDbSession::Current().FindRecord(*record)) {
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

void CRowActions::DeleteSelectedRow() {
    const int row = list_->FirstSelectedRow();
    if (row < 0) {
        return;
    }
    const std::int64_t id = list_->Lines().ItemData(row);
    const QString question = hooks_.delete_question(list_->Lines().Cell(row, 0));
    if (ShowMessage(owner_, question, MessageButtons::kYesNo, MessageIcon::kQuestion) !=
        MessageAnswer::kYes) {
        return;
    }
    std::unique_ptr<CRecord> record = hooks_.make_record(id);
    if (CDbSession::Current().DeleteRecord(*record)) {
        // The line is found again by its key: the list may have changed under the question.
        const int line = LineOf(row, id);
        if (line >= 0) {
            list_->Lines().RemoveRow(line);
        }
    }
}
