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
    std::int64_t id = list_->Lines().ItemData(row);
    const bool saved = hooks_.run_editor(id);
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
        list_->Lines().RemoveRow(row);
    }
}
