/*
 * Runs a dialog that edits one database row: bindings carry values between controls and columns,
 * and loaded_ keeps the row the controls were filled from. Open reads or prepares that row, lays a
 * waiting draft over it and starts the draft keeping and the presence line. Saving checks the
 * fields, then inserts when key_ is 0; otherwise it updates under a check against the row as read,
 * merging and trying again after a conflict. When the dialog ends, done settles the draft file.
 * Two process-wide slots link editors with their callers: a draft to restore is set before Open,
 * and the last row read is collected once.
 */
#include "shell/record_editor.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/denied_table.h"
#include "data/draft_folder.h"
#include "data/draft_writer.h"
#include "data/edit_merge.h"
#include "data/field_labels.h"
#include "data/guarded_write.h"
#include "data/history_recorder.h"
#include "data/record.h"
#include "data/utf.h"
#include "shell/check_binding.h"
#include "shell/choice_binding.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/draft_keeper.h"
#include "shell/editor_reopener.h"
#include "shell/line_binding.h"
#include "shell/line_fit.h"
#include "shell/message_box.h"
#include "shell/presence_watch.h"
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
    // A control of another kind counts as empty, so a plain Require on it refuses a new row but
    // lets an existing one pass as unchanged.
    return QString();
}

// What the last editor learnt of its row (RowAsLastRead).
struct LastRead {
    std::u16string table;
    std::int64_t key = 0;
    bool missing = false;
    // The row as the editor wrote it, not as read.
    bool written = false;
    // Null exactly when missing is set, so missing is tested before this is read.
    std::unique_ptr<CRecord> row;
};

// One slot for the whole process. Constructing an editor empties it, so the caller must ask
// RowAsLastRead before the next editor is made.
std::optional<LastRead>& Last() {
    static std::optional<LastRead> last;
    return last;
}

// The draft the next editor opens with (RestoreNext).
struct PendingRestore {
    CEditDraft draft;
    std::filesystem::path file;
};

std::optional<PendingRestore>& Pending() {
    static std::optional<PendingRestore> pending;
    return pending;
}

// An editable list counts as text to fill in, which decides the wording of the message in
// CheckFields.
bool IsChoice(const QWidget* control) {
    const auto* list = qobject_cast<const QComboBox*>(control);
    return list != nullptr && !list->isEditable();
}

}  // namespace

// The row object is made here but read only in Open, which leaves room to add bindings in between.
// loaded_ calls the member make_record_, since the parameter has been moved from; make_record_
// must stay declared ahead of loaded_.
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
    // The functions share one string through the pointer: showing a row writes it and the change
    // test reads it. A copy held by each would leave the test comparing with an empty text.
    Bind(std::make_unique<CCustomBinding>(
        [list, column, shown](const CRecord& row) {
            list->setEditText(ToQString(row.GetString(column)));
            *shown = list->currentText();
        },
        [list, shown] { return list->currentText() != *shown; },
        [list, column](CRecord& row) { row.SetString(column, ToU16(list->currentText())); }));
}

// The change test is constantly false and the store does nothing, so what is shown here never
// reaches a row.
void CRecordEditor::BindDisplay(std::function<void(const CRecord& row)> show) {
    Bind(std::make_unique<CCustomBinding>(
        std::move(show), [] { return false; }, [](CRecord&) {}));
}

// The empty function marks this as a plain "must not be blank" check. The shown text is filled in
// by Open.
void CRecordEditor::Require(QWidget* control, const QString& label) {
    field_checks_.push_back({control, label, {}, QString(), QString()});
}

// The predicate alone decides, for an empty field too: CheckFields makes no separate test for
// blankness here.
void CRecordEditor::RequireForm(QWidget* control, const QString& label,
                                std::function<bool()> well_formed, const QString& form) {
    field_checks_.push_back({control, label, std::move(well_formed), form, QString()});
}

// Open calls this on the unread row of key 0 before the controls are filled, so values set here
// appear as the starting values.
void CRecordEditor::PrepareNew(CRecord&) {}

// Asked only after the field checks have passed; false leaves the dialog open with nothing
// written.
bool CRecordEditor::Validate() {
    return true;
}

// Runs after the bindings have stored their values and before the write, with true for a new row.
// After a conflict it runs again on the merged row, so it must bear repetition.
void CRecordEditor::Complete(CRecord&, bool) {}

void CRecordEditor::Reveal(QWidget*) {}

// Bindings and field checks must be added before this call, which goes through both lists. When
// the row cannot be edited it returns before any control is filled.
void CRecordEditor::Open() {
    std::optional<PendingRestore> restore = std::move(Pending());
    // A moved-from optional still holds a value; without the reset the next editor would find a
    // hollow draft here.
    Pending().reset();
    // A draft fits only the editor class and key it was written for. One that does not match is
    // dropped from memory, and its file is left alone.
    if (restore &&
        (restore->draft.editor != metaObject()->className() || restore->draft.key != key_)) {
        restore.reset();
    }
    if (restore) {
        // KeepDraft goes on with this same file instead of starting a second one.
        draft_file_ = restore->file;
    }
    if (key_ == 0) {
        PrepareNew(*loaded_);
    } else {
        switch (CDbSession::Current().FindRecord(*loaded_)) {
            case CDbConnection::Lookup::kFound:
                NoteRead(loaded_.get());
                break;
            case CDbConnection::Lookup::kMissing:
                NoteRead(nullptr);
                if (restore) {
                    // Deleted since the draft was written: offered as a new row with the draft's
                    // values, or not shown at all (the draft stays for later).
                    const QString item = ToQString(restore->draft.item);
                    if (ShowMessage(this, WithValues(ResourceText(kDraftRowGoneString), {item}),
                                    MessageButtons::kYesNo,
                                    MessageIcon::kQuestion) != MessageAnswer::kYes) {
                        readable_ = false;
                        // draft_file_ already names the draft, and done would delete it on closing
                        // without this flag.
                        restore_declined_ = true;
                        return;
                    }
                    // From here this is an editor of a new row: saving inserts, and PutDraft also
                    // fills in the columns the operator had not changed.
                    key_ = 0;
                    loaded_ = make_record_(0);
                    PrepareNew(*loaded_);
                    break;
                }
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
    if (restore && key_ != 0) {
        // The save is checked against the values the operator's changes started from.
        for (const auto& [column, value] : restore->draft.changed) {
            // Say the draft read title "A" and changed it to "B", and the row now holds "C".
            // loaded_ gets "A" back, so the save finds "C" in its way instead of overwriting it.
            // Columns the draft did not change keep their present values.
            const auto read = restore->draft.as_read.find(column);
            if (read != restore->draft.as_read.end()) {
                loaded_->SetString(column, read->second);
            }
        }
    }
    for (const auto& binding : bindings_) {
        binding->Show(*loaded_);
    }
    // Taken before the draft is laid over the controls, so a restored value that differs from the
    // row is checked like a typed one.
    for (FieldCheck& check : field_checks_) {
        check.shown = FieldText(check.control);
    }
    if (restore) {
        PutDraft(restore->draft);
    }
    // The values shown decide how wide their fields start.
    FitLinesToText(this);
    // Comes after PutDraft, whose restored_ marks tell it whether a draft was put back.
    StartWatching();
}

// Must be called before the Open it is meant for; passing nothing withdraws a draft set earlier.
void CRecordEditor::RestoreNext(std::optional<CEditDraft> draft, std::filesystem::path file) {
    if (!draft) {
        Pending().reset();
        return;
    }
    Pending().emplace(PendingRestore{std::move(*draft), std::move(file)});
}

// Shows the draft through the bindings, then marks each one whose control differs from loaded_.
// The marks are needed because showing a value also makes it the starting point of a binding such
// as that of BindEditText, which would then report no change.
void CRecordEditor::PutDraft(const CEditDraft& draft) {
    // A row deleted since is saved new with every value the draft read of it.
    std::unique_ptr<CRecord> shown = make_record_(key_);
    *shown = *loaded_;
    if (key_ == 0) {
        for (const auto& [column, value] : draft.as_read) {
            // The key of the deleted row must not travel into the new one.
            if (column != loaded_->KeyColumn()) {
                shown->SetString(column, value);
            }
        }
    }
    for (const auto& [column, value] : draft.changed) {
        shown->SetString(column, value);
    }
    restored_.assign(bindings_.size(), false);
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        bindings_[i]->Show(*shown);
        // The control now differs from the row as loaded in a column the draft changed.
        std::unique_ptr<CRecord> stored = make_record_(key_);
        *stored = *loaded_;
        // Only this binding stores into a fresh copy of the row, so each difference found below is
        // its own.
        bindings_[i]->Store(*stored);
        for (const auto& [column, value] : stored->Columns()) {
            // On an existing row, a control that merely writes a stored value in another form is
            // not marked, because the draft did not change that column. For a new row each
            // difference counts.
            if (value != loaded_->GetString(column) &&
                (key_ == 0 || draft.changed.count(column) != 0)) {
                restored_[i] = true;
            }
        }
    }
}

// restored_ is empty when no draft was put back, hence the size test. A mark stays set even if the
// operator types the old value back; the later comparison of columns sorts that out.
bool CRecordEditor::BindingChanged(std::size_t index) const {
    return bindings_[index]->Changed() || (index < restored_.size() && restored_[index]);
}

void CRecordEditor::StartWatching() {
    const CDraftFolder* folder = CDraftFolder::Current();
    if (folder != nullptr && CEditorReopener::Knows(metaObject()->className())) {
        if (draft_file_.empty()) {
            draft_file_ = folder->NewFile();
        }
        keeper_ = new CDraftKeeper(this, [this] { KeepDraft(); });
        // With the flag set and kept_ still empty, KeepDraft rewrites the file with the present
        // changes, or removes it when none of them differs from the row any more.
        if (!restored_.empty()) {
            // What the draft file held is what the editor shows.
            draft_written_ = true;
            KeepDraft();
        }
    }
    // A new row has no key under which others could have it open.
    if (key_ != 0 && CHistoryRecorder::Shared()) {
        ShowPresenceLine();
    }
}

void CRecordEditor::ShowPresenceLine() {
    auto* label = new QLabel(this);
    SetControlId(label, kPresenceLabelId);
    label->setWordWrap(true);
    label->hide();
    // Every editor lays out its fields and buttons side by side: the line goes above them both.
    if (auto* top = qobject_cast<QBoxLayout*>(layout())) {
        if (top->direction() == QBoxLayout::TopToBottom) {
            top->insertWidget(0, label);
        } else {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            // The stretch factors belong to the layout's positions and are lost as items are taken
            // out, so they are all read first.
            std::vector<std::pair<QLayoutItem*, int>> items;
            for (int i = 0; i < top->count(); ++i) {
                items.emplace_back(nullptr, top->stretch(i));
            }
            // Each removal moves the rest up by one, so the next item is again at index 0.
            for (auto& item : items) {
                item.first = top->takeAt(0);
            }
            for (const auto& [item, stretch] : items) {
                if (QLayout* inner = item->layout()) {
                    row->addLayout(inner, stretch);
                } else if (QWidget* widget = item->widget()) {
                    // addWidget wraps the widget in a new item, so the old wrapper is deleted; the
                    // widget itself stays with its parent. A nested layout is its own item and is
                    // handed over whole.
                    row->addWidget(widget, stretch, item->alignment());
                    delete item;
                } else {
                    row->addItem(item);
                }
            }
            top->setDirection(QBoxLayout::TopToBottom);
            top->addWidget(label);
            // The stretch of 1 gives spare height to the fields, not to the label.
            top->addLayout(row, 1);
        }
    }
    // The watch is a child of the label, so it goes with the dialog even if done is never reached.
    presence_ =
        new CPresenceWatch(label, loaded_->TableName(), IntToText(key_), CDbSession::Login());
}

QString CRecordEditor::OthersEditing() const {
    return presence_ != nullptr ? presence_->Text() : QString();
}

// Gives nothing without a draft folder, for a row that could not be read, or when no column that
// may be kept differs from loaded_.
std::optional<CEditDraft> CRecordEditor::Draft() const {
    const CDraftFolder* folder = CDraftFolder::Current();
    if (folder == nullptr || !readable_) {
        return std::nullopt;
    }
    CEditDraft draft = folder->NewDraft();
    std::unique_ptr<CRecord> mine = make_record_(key_);
    *mine = *loaded_;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        // Secrets are held back twice: whole bindings here, and by column name in both value lists
        // below.
        if (BindingChanged(i) && !bindings_[i]->Secret()) {
            bindings_[i]->Store(*mine);
        }
    }
    for (const auto& [column, value] : mine->Columns()) {
        if (value != loaded_->GetString(column) && !CHistoryRecorder::IsSecretColumn(column)) {
            draft.changed.emplace(column, value);
        }
    }
    if (draft.changed.empty()) {
        return std::nullopt;
    }
    // Unchanged columns are kept too, because a row deleted in the meantime is rebuilt from them.
    for (const auto& [column, value] : loaded_->Columns()) {
        if (!CHistoryRecorder::IsSecretColumn(column)) {
            draft.as_read.emplace(column, value);
        }
    }
    draft.editor = metaObject()->className();
    draft.params = opened_with_;
    draft.table = loaded_->TableName();
    draft.key = key_;
    // ItemName reads the key and both value lists, so they are filled in first.
    draft.item = ItemName(draft);
    draft.saved_at =
        ToU16(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return draft;
}

// Takes the first of these columns that has text, preferring the changed value to the one read,
// and only its first line. A title changed to "Spring" gives the window title, a colon and
// "Spring"; with no name, the key or the new-item text stands in.
std::u16string CRecordEditor::ItemName(const CEditDraft& draft) const {
    std::u16string name;
    for (const char16_t* column : {u"title", u"name", u"subject", u"announce_title"}) {
        const auto changed = draft.changed.find(column);
        const auto read = draft.as_read.find(column);
        if (changed != draft.changed.end() && !changed->second.empty()) {
            name = changed->second;
        } else if (read != draft.as_read.end() && !read->second.empty()) {
            name = read->second;
        }
        if (!name.empty()) {
            break;
        }
    }
    const std::size_t line_end = name.find_first_of(u"\r\n");
    if (line_end != std::u16string::npos) {
        name.resize(line_end);
    }
    // Counted in UTF-16 units: 40 stay whole, while 41 become the first 40 and an ellipsis.
    if (name.size() > 40) {
        name = name.substr(0, 40) + u"…";
    }
    QString item = windowTitle();
    if (!name.empty()) {
        item += QStringLiteral("：") + ToQString(name);
    } else if (draft.key == 0) {
        item += ResourceText(kNewItemString);
    } else {
        item += QStringLiteral(" #") + QString::number(draft.key);
    }
    return ToU16(item);
}

void CRecordEditor::KeepDraft() {
    if (draft_file_.empty()) {
        return;
    }
    std::optional<CEditDraft> draft = Draft();
    if (!draft) {
        // Reached when the operator has undone the changes: a file written earlier would offer
        // them again.
        if (draft_written_) {
            CDraftWriter::Remove(draft_file_);
            draft_written_ = false;
            kept_.clear();
        }
        return;
    }
    // Only the changed values are compared; the time in the draft differs at each call and would
    // force a write every time.
    if (draft_written_ && draft->changed == kept_) {
        return;
    }
    kept_ = draft->changed;
    draft_written_ = true;
    CDraftWriter::Write(draft_file_, draft->Format());
}

// A saved or abandoned edit removes its draft, a declined restore leaves the file untouched, and a
// row found gone at saving gets its draft written one last time.
void CRecordEditor::done(int result) {
    if (!draft_file_.empty() && !restore_declined_ && (result == Accepted || !keep_draft_)) {
        // The keeper goes first, so that it cannot write the file again after its removal.
        delete keeper_;
        keeper_ = nullptr;
        CDraftWriter::Remove(draft_file_);
        draft_written_ = false;
    } else if (keep_draft_) {
        delete keeper_;
        keeper_ = nullptr;
        KeepDraft();
    }
    // Deleting the watch starts the withdrawal of this editor's presence line now, without waiting
    // for the dialog object to be destroyed.
    delete presence_;
    presence_ = nullptr;
    QDialog::done(result);
}

void CRecordEditor::RefuseSaving(int message) {
    RefuseSaving(ResourceText(message));
}

void CRecordEditor::RefuseSaving(const QString& message) {
    // This flag does the refusing: accept and Draft test it, and reject skips its question because
    // of it. Disabling the button only makes it visible.
    readable_ = false;
    ShowMessage(this, message, MessageButtons::kOk, MessageIcon::kWarning);
    if (QWidget* save = FindControl(this, 1)) {
        save->setEnabled(false);
    }
}

// Checks run in the order they were added and stop at the first failure, so the operator gets one
// message at a time.
bool CRecordEditor::CheckFields() {
    const bool is_new = key_ == 0;
    for (const FieldCheck& check : field_checks_) {
        const QString text = FieldText(check.control);
        // A stored value left as it was read goes back as it is.
        if (!is_new && text == check.shown) {
            // A row stored with a blank title can thus be saved after an edit elsewhere, while
            // clearing a filled title is refused.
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
    // Every binding stores, changed or not: a new row has no stored values to fall back on.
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
        // Nothing means the search itself failed, and inserting now could store the row twice. 0
        // means the row is not there and the insert goes ahead; another number is the key it
        // received.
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
            // The comparison is now with the row that the lost save stored, so columns already
            // equal to it are not written again.
            SaveChanges();
            return;
        }
    }
    int id = 0;
    // Built once and kept, because FindInserted must later be given the very statement that was
    // sent.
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

// basis is what the database is expected to hold and mine is what it should hold afterwards.
// Opened with title "A" and price 5, and the title edited to "B", basis is A/5 and mine is B/5:
// only the title is a change.
void CRecordEditor::SaveChanges() {
    CDbConnection& db = CDbSession::Current();
    // The row the write is checked against: as opened, then as stored at each conflict.
    std::unique_ptr<CRecord> basis = make_record_(key_);
    *basis = *loaded_;
    std::unique_ptr<CRecord> mine = make_record_(key_);
    *mine = *loaded_;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (BindingChanged(i)) {
            bindings_[i]->Store(*mine);
        }
    }
    Complete(*mine, false);
    // Judged by column values, so a field edited and then put back leads here too.
    if (CGuardedWrite::ChangedValues(*basis, *mine).empty()) {
        SaveUntouched();
        return;
    }
    // The limit keeps a row that others change constantly from holding the operator in this loop.
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        std::unique_ptr<CRecord> stored = make_record_(key_);
        // What the editor read of the row is no longer what is stored.
        Last().reset();
        const CGuardedWrite::Outcome outcome = CGuardedWrite::Update(db, *basis, *mine, *stored);
        switch (outcome) {
            case CGuardedWrite::Outcome::kSaved:
                NoteRead(mine.get());
                // Set after NoteRead, which starts a new note with written false. It tells the
                // caller that these are the values sent, not values read back.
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
                // Leaves only the switch; the merge below follows.
                break;
            case CGuardedWrite::Outcome::kRefused:
            case CGuardedWrite::Outcome::kNotSaved:
            case CGuardedWrite::Outcome::kUnknown:
                ShowWriteFailure(this, outcome, save_failed_string_);
                return;
        }
        // Noted before the operator is asked, so that the caller gets this fresh row even if the
        // edit is then given up.
        NoteRead(stored.get());
        // Another operator stored a column this save writes, or another transaction was in the
        // way: the save starts again from the row as stored now. When no field the operator
        // changed is in question, it is simply sent again, under the same check.
        std::unique_ptr<CRecord> next = make_record_(key_);
        *next = *stored;
        // False means the operator went back to the editor. loaded_ and the controls are as
        // before, so the next save starts again from the row as opened.
        if (!MergeChanges(*stored, *next)) {
            return;
        }
        Complete(*next, false);
        // The row just read becomes the expected state, so the next attempt does not stumble over
        // the same foreign change.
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
    // The row could not be read, so the dialog stays open.
    ShowSaveFailure(this, save_failed_string_);
}

void CRecordEditor::CloseAsGone() {
    NoteRead(nullptr);
    // The operator's text is not lost with the row: the draft is offered again later.
    keep_draft_ = true;
    ShowMessage(this, kGoneAtSaveString, MessageButtons::kOk, MessageIcon::kWarning);
    // The base class is called directly, which bypasses this class's question about discarding
    // edits; done then writes the draft.
    QDialog::reject();
}

// Compares the row as opened, the same row with the operator's edits, and the row as stored now.
// row arrives as a copy of stored and leaves as what to write. Opened "A", edited to "B", stored
// "C" is a conflict to ask about; if "A" is still stored, "B" goes in without a question.
bool CRecordEditor::MergeChanges(const CRecord& stored, CRecord& row) {
    // The operator's changes, measured against the row as opened.
    std::unique_ptr<CRecord> edited = make_record_(key_);
    *edited = *loaded_;
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (BindingChanged(i)) {
            bindings_[i]->Store(*edited);
        }
    }
    const CEditMerge merge(*loaded_, *edited);
    // Stored into the row as read now, so that a control's rule (a time of day, bits it does not
    // list) works on the stored value; what the operator did not change stays as stored.
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (BindingChanged(i)) {
            bindings_[i]->Store(row);
        }
    }
    // Comes before the search for conflicts, which looks at row as it would be written.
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

// Answers once: the note is cleared even when the table or key does not match. row is filled only
// for kFound and kWritten and is otherwise left as it was.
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
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (BindingChanged(i)) {
            return true;
        }
    }
    return false;
}

CConflictDlg::FieldLabel CRecordEditor::FieldLabeller() const {
    // The function holds its own copy of the table name and so does not depend on the editor.
    return [table = loaded_->TableName()](const std::u16string& column) {
        return ToQString(CFieldLabels::Column(table, column));
    };
}

// Asks only when there are edits to lose; a row that could not be read closes without a question.
void CRecordEditor::reject() {
    if (readable_ && HasChanges() && !AskToDiscardEdits(this)) {
        return;
    }
    QDialog::reject();
}
