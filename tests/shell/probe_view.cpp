/*
 * Provides the smallest working management view and editor, so that the shared view code can be
 * tested over the probe table. The view fills its list in LoadRows and opens a CProbeDlg in
 * RunEditor, which passes the saved row's key back through its id argument. In both classes an id
 * of 0 stands for a row not yet stored.
 */
#include "probe_view.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "support/probe_record.h"

CProbeDlg::CProbeDlg(std::int64_t id) : id_(id), name_(new QLineEdit(this)) {
    SetControlId(name_, 1002);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name_);
    if (id_ != 0) {
        CProbeRecord record(static_cast<int>(id_));
        if (CDbSession::Current().LoadRecord(record)) {
            name_->setText(ToQString(record.GetString(u"name")));
        }
    }
}

void CProbeDlg::accept() {
    CProbeRecord record(static_cast<int>(id_));
    CDbConnection& db = CDbSession::Current();
    if (id_ != 0) {
        // Read again before saving, so that the update starts from the stored row and changes only
        // the name.
        db.LoadRecord(record);
    }
    record.SetString(u"name", ToU16(name_->text()));
    const bool saved = id_ == 0 ? db.InsertRecord(record) : db.UpdateRecord(record);
    if (!saved) {
        ShowMessage(this, 139, MessageButtons::kOk, MessageIcon::kWarning);
        // Returning before QDialog::accept keeps the dialog open with the typed text, so the user
        // can try again.
        return;
    }
    if (id_ == 0) {
        // The new key lets RunEditor report which row was added.
        id_ = db.InsertId();
    }
    QDialog::accept();
}

void CProbeView::BuildForm() {
    title_ = QStringLiteral("probe");
    delete_question_string_ = 138;
    fields_ = {u"name", u"body"};
    BuildStandardForm(kListId, 300, 160, 0,
                      {{1005, QStringLiteral("增加")},
                       {1006, QStringLiteral("编辑")},
                       {1007, QStringLiteral("删除")}});
}

std::vector<CReportList::Column> CProbeView::Columns() const {
    return {{QStringLiteral("name"), 120}, {QStringLiteral("body"), -1}};
}

// Returns false when the rows could not be read, which lets the view tell a failed load from an
// empty table.
bool CProbeView::LoadRows() {
    // Counted before the read, so failed loads count too.
    ++refreshes;
    if (!streamed_statement.empty()) {
        return StreamRows<CProbeRecord>(streamed_statement,
                                        [this](const CProbeRecord& record) { InsertRow(record); });
    }
    CRecordList<CProbeRecord> list;
    if (!CDbSession::Current().LoadRecordList(CProbeRecord().SelectSql(), list)) {
        return false;
    }
    for (const CProbeRecord& record : list) {
        InsertRow(record);
    }
    return true;
}

std::unique_ptr<CRecord> CProbeView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CProbeRecord>(static_cast<int>(id));
}

bool CProbeView::RunEditor(std::int64_t& id) {
    CProbeDlg dialog(id);
    if (CModalRunner::Run(dialog) != QDialog::Accepted) {
        // On cancel the caller's id is left as it was.
        return false;
    }
    id = dialog.Id();
    return true;
}
