#include "shell/record_editor.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/denied_table.h"
#include "data/edit_merge.h"
#include "data/field_labels.h"
#include "data/guarded_write.h"
#include "data/record.h"
#include "shell/check_binding.h"
#include "shell/choice_binding.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/line_binding.h"
#include "shell/line_fit.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/save_failure.h"
#include "shell/text_binding.h"

namespace {

// What a checked field shows: its text, the chosen item's text of a list (empty with no choice).
QString FieldText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(control)) {
        return text->toPlainText();
    }
    if (const auto* list = qobject_cast<const QComboBox*>(control)) {
        return list->currentText();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control)) {
        return spin->text();
    }
    return QString();
}

// What the last editor learnt of its row (RowAsLastRead).
struct LastRead {
    std::u16string table;
    std::int64_t key = 0;
    bool missing = false;
    // The row as the editor wrote it, not as read.
    bool written = false;
    std::unique_ptr<CRecord> row;
};

std::optional<LastRead>& Last() {
    static std::optional<LastRead> last;
    return last;
}

bool IsChoice(const QWidget* control) {
    const auto* list = qobject_cast<const QComboBox*>(control);
    return list != nullptr && !list->isEditable();
}

}  // namespace

CRecordEditor::CRecordEditor(MakeRecord make_record, std::int64_t key, int save_failed_string,
                             QWidget* owner)
    : QDialog(owner),
      make_record_(std::move(make_record)),
      key_(key),
      save_failed_string_(save_failed_string),
      loaded_(make_record_(key)) {
    Last().reset();
}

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

void CRecordEditor::Require(QWidget* control, const QString& label) {
    field_checks_.push_back({control, label, {}, QString(), QString()});
}

void CRecordEditor::RequireForm(QWidget* control, const QString& label,
                                std::function<bool()> well_formed, const QString& form) {
    field_checks_.push_back({control, label, std::move(well_formed), form, QString()});
}

void CRecordEditor::PrepareNew(CRecord&) {}

bool CRecordEditor::Validate() {
    return true;
}

void CRecordEditor::Complete(CRecord&, bool) {}

void CRecordEditor::Reveal(QWidget*) {}

void CRecordEditor::Open() {
    if (key_ == 0) {
        PrepareNew(*loaded_);
    } else {
        switch (CDbSession::Current().FindRecord(*loaded_)) {
            case CDbConnection::Lookup::kFound:
                NoteRead(loaded_.get());
                break;
            case CDbConnection::Lookup::kMissing:
                NoteRead(nullptr);
                RefuseSaving(kMissingAtOpenString);
                return;
            case CDbConnection::Lookup::kFailed: {
                // Refused for lack of a right: the link is not to blame.
                const std::optional<std::u16string> denied =
                    DeniedTable(CDbSession::LastError(), CDbSession::LastErrorText());
                RefuseSaving(denied ? WithValues(ResourceText(kNoRightString), {ToQString(*denied)})
                                    : ResourceText(kUnreadableAtOpenString));
                return;
            }
        }
    }
    for (const auto& binding : bindings_) {
        binding->Show(*loaded_);
    }
    for (FieldCheck& check : field_checks_) {
        check.shown = FieldText(check.control);
    }
    // The values shown decide how wide their fields start.
    FitLinesToText(this);
}

void CRecordEditor::RefuseSaving(int message) {
    RefuseSaving(ResourceText(message));
}

void CRecordEditor::RefuseSaving(const QString& message) {
    readable_ = false;
    ShowMessage(this, message, MessageButtons::kOk, MessageIcon::kWarning);
    if (QWidget* save = FindControl(this, 1)) {
        save->setEnabled(false);
    }
}

bool CRecordEditor::CheckFields() {
    const bool is_new = key_ == 0;
    for (const FieldCheck& check : field_checks_) {
        const QString text = FieldText(check.control);
        // A stored value left as it was read goes back as it is.
        if (!is_new && text == check.shown) {
            continue;
        }
        QString message;
        if (!check.well_formed) {
            if (!text.trimmed().isEmpty()) {
                continue;
            }
            message = WithValues(
                ResourceText(IsChoice(check.control) ? kChooseFieldString : kFillFieldString),
                {check.label});
        } else {
            if (check.well_formed()) {
                continue;
            }
            message = WithValues(ResourceText(kFieldFormString), {check.label, check.form});
        }
        ShowMessage(this, message, MessageButtons::kOk, MessageIcon::kWarning);
        Reveal(check.control);
        check.control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(check.control)) {
            edit->selectAll();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(check.control)) {
            spin->selectAll();
        }
        return false;
    }
    return true;
}

void CRecordEditor::accept() {
    if (!readable_ || !CheckFields() || !Validate()) {
        return;
    }
    if (key_ == 0) {
        SaveNew();
    } else {
        SaveChanges();
    }
}

void CRecordEditor::SaveNew() {
    CDbConnection& db = CDbSession::Current();
    std::unique_ptr<CRecord> row = make_record_(0);
    *row = *loaded_;
    for (const auto& binding : bindings_) {
        binding->Store(*row);
    }
    Complete(*row, true);
    Last().reset();
    if (unsure_insert_) {
        // An earlier save whose answer was lost may have stored the row: it is looked for by
        // what that save wrote, so that it is never stored twice.
        const std::optional<int> found =
            CGuardedWrite::FindInserted(db, *unsure_insert_->row, unsure_insert_->statement);
        if (!found) {
            ShowWriteFailure(this, CGuardedWrite::Outcome::kUnknown, save_failed_string_);
            return;
        }
        unsure_insert_.reset();
        if (*found != 0) {
            // It was: this save goes on as a change of that row.
            key_ = *found;
            std::unique_ptr<CRecord> stored = make_record_(key_);
            if (db.FindRecord(*stored) != CDbConnection::Lookup::kFound) {
                ShowWriteFailure(this, CGuardedWrite::Outcome::kUnknown, save_failed_string_);
                return;
            }
            *loaded_ = *stored;
            SaveChanges();
            return;
        }
    }
    int id = 0;
    const std::u16string statement = row->InsertSql();
    const CGuardedWrite::Outcome outcome = CGuardedWrite::Insert(db, *row, id, statement);
    if (outcome == CGuardedWrite::Outcome::kSaved) {
        key_ = id;
        QDialog::accept();
        return;
    }
    if (outcome == CGuardedWrite::Outcome::kUnknown) {
        unsure_insert_.emplace(UnsureInsert{std::move(row), statement});
    }
    ShowWriteFailure(this, outcome, save_failed_string_);
}

void CRecordEditor::SaveChanges() {
    CDbConnection& db = CDbSession::Current();
    // The row the write is checked against: as opened, then as stored at each conflict.
    std::unique_ptr<CRecord> basis = make_record_(key_);
    *basis = *loaded_;
    std::unique_ptr<CRecord> mine = make_record_(key_);
    *mine = *loaded_;
    for (const auto& binding : bindings_) {
        if (binding->Changed()) {
            binding->Store(*mine);
        }
    }
    Complete(*mine, false);
    if (CGuardedWrite::ChangedValues(*basis, *mine).empty()) {
        SaveUntouched();
        return;
    }
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        std::unique_ptr<CRecord> stored = make_record_(key_);
        // What the editor read of the row is no longer what is stored.
        Last().reset();
        const CGuardedWrite::Outcome outcome = CGuardedWrite::Update(db, *basis, *mine, *stored);
        switch (outcome) {
            case CGuardedWrite::Outcome::kSaved:
                NoteRead(mine.get());
                Last()->written = true;
                QDialog::accept();
                return;
            case CGuardedWrite::Outcome::kNothing:
                NoteRead(basis.get());
                QDialog::accept();
                return;
            case CGuardedWrite::Outcome::kGone:
                CloseAsGone();
                return;
            case CGuardedWrite::Outcome::kChanged:
                break;
            case CGuardedWrite::Outcome::kRefused:
            case CGuardedWrite::Outcome::kNotSaved:
            case CGuardedWrite::Outcome::kUnknown:
                ShowWriteFailure(this, outcome, save_failed_string_);
                return;
        }
        NoteRead(stored.get());
        // Another operator stored a column this save writes, or another transaction was in the
        // way: the save starts again from the row as stored now. When no field the operator
        // changed is in question, it is simply sent again, under the same check.
        std::unique_ptr<CRecord> next = make_record_(key_);
        *next = *stored;
        if (!MergeChanges(*stored, *next)) {
            return;
        }
        Complete(*next, false);
        basis = std::move(stored);
        mine = std::move(next);
    }
    // The row changed under every write: said as such, not as a fault of the data.
    ShowMessage(this, kKeptChangingString, MessageButtons::kOk, MessageIcon::kWarning);
}

void CRecordEditor::SaveUntouched() {
    // Nothing to write; the row is read once more, so that the view shows it as stored now and a
    // row deleted meanwhile is said to be gone.
    std::unique_ptr<CRecord> row = make_record_(key_);
    switch (CDbSession::Current().FindRecord(*row)) {
        case CDbConnection::Lookup::kFound:
            NoteRead(row.get());
            QDialog::accept();
            return;
        case CDbConnection::Lookup::kMissing:
            CloseAsGone();
            return;
        case CDbConnection::Lookup::kFailed:
            break;
    }
    ShowSaveFailure(this, save_failed_string_);
}

void CRecordEditor::CloseAsGone() {
    NoteRead(nullptr);
    ShowMessage(this, kGoneAtSaveString, MessageButtons::kOk, MessageIcon::kWarning);
    QDialog::reject();
}

bool CRecordEditor::MergeChanges(const CRecord& stored, CRecord& row) {
    // The operator's changes, measured against the row as opened.
    std::unique_ptr<CRecord> edited = make_record_(key_);
    *edited = *loaded_;
    for (const auto& binding : bindings_) {
        if (binding->Changed()) {
            binding->Store(*edited);
        }
    }
    const CEditMerge merge(*loaded_, *edited);
    // Stored into the row as read now, so that a control's rule (a time of day, bits it does not
    // list) works on the stored value; what the operator did not change stays as stored.
    for (const auto& binding : bindings_) {
        if (binding->Changed()) {
            binding->Store(row);
        }
    }
    merge.KeepOthers(stored, row);
    const std::vector<ColumnConflict> conflicts = merge.Conflicts(stored, row);
    if (conflicts.empty()) {
        return true;
    }
    switch (CConflictDlg::Ask(conflicts, FieldLabeller(), this)) {
        case ConflictChoice::kKeepMine:
            return true;
        case ConflictChoice::kTakeTheirs:
            CEditMerge::TakeTheirs(conflicts, row);
            return true;
        case ConflictChoice::kBack:
            break;
    }
    return false;
}

void CRecordEditor::NoteRead(const CRecord* row) {
    LastRead& last = Last().emplace();
    last.table = loaded_->TableName();
    last.key = key_;
    last.missing = row == nullptr;
    if (row != nullptr) {
        last.row = make_record_(key_);
        *last.row = *row;
    }
}

CRecordEditor::RowRead CRecordEditor::RowAsLastRead(std::u16string_view table, std::int64_t key,
                                                    CRecord& row) {
    const std::optional<LastRead> last = std::move(Last());
    Last().reset();
    if (!last || last->table != table || last->key != key || key == 0) {
        return RowRead::kUnknown;
    }
    if (last->missing) {
        return RowRead::kMissing;
    }
    row = *last->row;
    return last->written ? RowRead::kWritten : RowRead::kFound;
}

bool CRecordEditor::HasChanges() const {
    for (const auto& binding : bindings_) {
        if (binding->Changed()) {
            return true;
        }
    }
    return false;
}

CConflictDlg::FieldLabel CRecordEditor::FieldLabeller() const {
    return [table = loaded_->TableName()](const std::u16string& column) {
        return ToQString(CFieldLabels::Column(table, column));
    };
}

void CRecordEditor::reject() {
    if (readable_ && HasChanges() && !AskToDiscardEdits(this)) {
        return;
    }
    QDialog::reject();
}
