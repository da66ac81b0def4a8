#include "shell/record_editor.h"

#include <QComboBox>
#include <QWidget>

#include <memory>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/save_record.h"
#include "shell/check_binding.h"
#include "shell/choice_binding.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/line_binding.h"
#include "shell/line_fit.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/text_binding.h"

CRecordEditor::CRecordEditor(MakeRecord make_record, std::int64_t key, int save_failed_string,
                             QWidget* owner)
    : QDialog(owner),
      make_record_(std::move(make_record)),
      key_(key),
      save_failed_string_(save_failed_string),
      loaded_(make_record_(key)) {}

CRecordEditor::~CRecordEditor() = default;

void CRecordEditor::BindLine(QLineEdit* edit, std::u16string column) {
    Bind(std::make_unique<CLineBinding>(edit, std::move(column)));
}

void CRecordEditor::BindText(QPlainTextEdit* edit, std::u16string column) {
    Bind(std::make_unique<CTextBinding>(edit, std::move(column)));
}

void CRecordEditor::BindChoice(QComboBox* list, std::u16string column) {
    Bind(std::make_unique<CChoiceBinding>(list, std::move(column)));
}

void CRecordEditor::BindCheck(QAbstractButton* box, std::u16string column, std::u16string set_text,
                              std::u16string clear_text) {
    Bind(std::make_unique<CCheckBinding>(box, std::move(column), std::move(set_text),
                                         std::move(clear_text)));
}

void CRecordEditor::BindEditText(QComboBox* list, std::u16string column) {
    // What the list gives back for the stored text, so that only a real edit counts as a change.
    auto shown = std::make_shared<QString>();
    Bind(std::make_unique<CCustomBinding>(
        [list, column, shown](const CRecord& row) {
            list->setEditText(ToQString(row.GetString(column)));
            *shown = list->currentText();
        },
        [list, shown] { return list->currentText() != *shown; },
        [list, column](CRecord& row) { row.SetString(column, ToU16(list->currentText())); }));
}

void CRecordEditor::BindDisplay(std::function<void(const CRecord& row)> show) {
    Bind(std::make_unique<CCustomBinding>(
        std::move(show), [] { return false; }, [](CRecord&) {}));
}

void CRecordEditor::PrepareNew(CRecord&) {}

bool CRecordEditor::Validate() {
    return true;
}

void CRecordEditor::Complete(CRecord&, bool) {}

void CRecordEditor::Open() {
    if (key_ == 0) {
        PrepareNew(*loaded_);
    } else {
        switch (CDbSession::Current().FindRecord(*loaded_)) {
            case CDbConnection::Lookup::kFound:
                break;
            case CDbConnection::Lookup::kMissing:
                RefuseSaving(kMissingAtOpenString);
                return;
            case CDbConnection::Lookup::kFailed:
                RefuseSaving(kUnreadableAtOpenString);
                return;
        }
    }
    for (const auto& binding : bindings_) {
        binding->Show(*loaded_);
    }
    // The values shown decide how wide their fields start.
    FitLinesToText(this);
}

void CRecordEditor::RefuseSaving(int message) {
    readable_ = false;
    ShowMessage(this, message, MessageButtons::kOk, MessageIcon::kWarning);
    if (QWidget* save = FindControl(this, 1)) {
        save->setEnabled(false);
    }
}

void CRecordEditor::accept() {
    if (!readable_ || !Validate()) {
        return;
    }
    CDbConnection& db = CDbSession::Current();
    const bool is_new = key_ == 0;
    std::unique_ptr<CRecord> row = make_record_(key_);
    if (is_new) {
        *row = *loaded_;
    } else {
        switch (db.FindRecord(*row)) {
            case CDbConnection::Lookup::kFound:
                break;
            case CDbConnection::Lookup::kMissing:
                ShowMessage(this, kGoneAtSaveString, MessageButtons::kOk, MessageIcon::kWarning);
                QDialog::reject();
                return;
            case CDbConnection::Lookup::kFailed:
                ShowMessage(this, save_failed_string_, MessageButtons::kOk, MessageIcon::kWarning);
                return;
        }
    }
    for (const auto& binding : bindings_) {
        if (is_new || binding->Changed()) {
            binding->Store(*row);
        }
    }
    Complete(*row, is_new);
    int id = static_cast<int>(key_);
    if (!SaveRecord(db, *row, id)) {
        ShowMessage(this, save_failed_string_, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    // The update matched no row: another administrator deleted it after it was read again.
    if (!is_new && db.AffectedRows() == 0) {
        ShowMessage(this, kGoneAtSaveString, MessageButtons::kOk, MessageIcon::kWarning);
        QDialog::reject();
        return;
    }
    key_ = id;
    QDialog::accept();
}
