#pragma once

#include <QDialog>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/edit_draft.h"
#include "shell/conflict_dlg.h"
#include "shell/field_binding.h"

class CDraftKeeper;
class CPresenceWatch;
class CRecord;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The shared shape of every editor: the row is read by its key when the editor opens, each
// control is bound to its column(s), and a save writes a column from its control only when the
// operator changed that control; everything else goes back exactly as stored.
//
// Opening: a row that should exist but cannot be read is reported (with the reason) and the save
// button (id 1) is disabled, so nothing can be written over it. Saving a stored row writes only
// the columns the operator changed (and what Complete derives from them), in one statement that
// also checks each of them still holds its value as opened (CGuardedWrite). When another operator
// stored one of them meanwhile, the row as stored now is read, the operator chooses whose value
// of the fields both changed is written (or goes back to editing), and the write is sent again,
// checked against that row. A save with nothing changed writes nothing (the row is read once
// more, so a row that is gone is said to be). A refused statement shows the table's message and
// the editor stays open; a row that is gone is reported and the editor closes without a save (the
// view then finds the row missing and removes its line). A write whose answer was lost is checked
// on a new link: saved (the editor closes), not saved (it stays open), or changed by another
// (the conflict question); when the server cannot be asked, the editor says the outcome is not
// known and keeps the text, and a new row is looked for before it is inserted again.
//
// Drafts: while drafts are kept (CDraftFolder::Current, set at log-in) an editor whose kind can be
// opened again (CEditorReopener) keeps what the operator changed in a draft file of its own, a
// moment after the last keystroke and whenever the focus moves; never the text of a password
// field or of a secret column. 保存, and 取消 after its question, remove it. An editor opened
// with a draft (RestoreNext) shows the draft's values over the row as stored now, and checks the
// save against the row as the draft had read it: another operator's change meanwhile is a
// conflict to settle at 保存. A draft whose row is gone is offered as a new row. Nothing is
// written before the operator's 保存.
//
// With the shared history on, the editor of a stored row tells who else has it open
// (CPresenceWatch).
class CRecordEditor : public QDialog {
    Q_OBJECT
  public:
    using MakeRecord = std::function<std::unique_ptr<CRecord>(std::int64_t key)>;

    ~CRecordEditor() override;

    // The key of the edited row: 0 for a new one until it is saved.
    std::int64_t Key() const { return key_; }
    // False when the row could not be read at opening.
    bool Readable() const { return readable_; }

    // What the editor that closed last (or is open) read of its row of the table and key: the
    // row as the server gave it at opening or at a save that wrote nothing, the row as a save
    // wrote it (its update; columns the server fills from other tables are as read before), or
    // that the row was missing; unknown when it never read it, stored a new row (the server makes
    // its own of some values), or was another editor. Once taken it is forgotten. A view
    // rewrites its line from it instead of reading the row once more.
    enum class RowRead { kUnknown, kFound, kWritten, kMissing };
    static RowRead RowAsLastRead(std::u16string_view table, std::int64_t key, CRecord& row);

    void accept() override;
    // Cancel, Esc and the window's close button: with changed controls the operator is asked
    // first, and No keeps the editor open.
    void reject() override;
    // True when the operator changed a control since the row was shown (or a draft put back
    // changes).
    bool HasChanges() const;
    void done(int result) override;

    // The next editor that opens, when it is of the draft's kind and row, shows the draft over
    // its row; nothing: none.
    static void RestoreNext(std::optional<CEditDraft> draft, std::filesystem::path file = {});
    // True when the editor was opened with a draft whose row is gone and the operator did not
    // want it saved as a new row: it is not to be shown.
    bool RestoreDeclined() const { return restore_declined_; }
    // The draft of what the operator changed so far; nothing when nothing changed or drafts are
    // not kept.
    std::optional<CEditDraft> Draft() const;
    // Where the editor keeps its draft (empty: it keeps none).
    const std::filesystem::path& DraftFile() const { return draft_file_; }
    // Who else has the row open, as shown (empty: nobody, or not known).
    QString OthersEditing() const;

  protected:
    CRecordEditor(MakeRecord make_record, std::int64_t key, int save_failed_string, QWidget* owner);

    // Binds a control; call before Open.
    template <typename Binding>
    Binding* Bind(std::unique_ptr<Binding> binding) {
        Binding* raw = binding.get();
        bindings_.push_back(std::move(binding));
        return raw;
    }
    void BindLine(QLineEdit* edit, std::u16string column);
    void BindText(QPlainTextEdit* edit, std::u16string column);
    void BindChoice(QComboBox* list, std::u16string column);
    void BindCheck(QAbstractButton* box, std::u16string column, std::u16string set_text,
                   std::u16string clear_text);
    // An editable drop-down list whose typed text is the column's value (recent keywords).
    void BindEditText(QComboBox* list, std::u16string column);
    // Something shown from the row and never edited here (a registration, a parent, a kind).
    void BindDisplay(std::function<void(const CRecord& row)> show);

    // Reads the row (or prepares a new one) and shows it in every binding. Call once, at the end
    // of the derived constructor.
    void Open();

    // A field the row cannot be stored without: a save with it empty (blank text, no choice) is
    // refused with a message naming its label, and the focus goes to it. A stored row whose field
    // was already empty when it was read saves as long as the field is left so.
    void Require(QWidget* control, const QString& label);
    // A field whose text must have a form (a date the site can read): a save is refused while
    // well_formed says no, with a message naming the label and the expected form. A stored
    // value left as it was read is kept whatever its form.
    void RequireForm(QWidget* control, const QString& label, std::function<bool()> well_formed,
                     const QString& form);

    // The row as it was read at opening (or the new row's defaults).
    const CRecord& Loaded() const { return *loaded_; }

    // --- what an editor may add ---
    // The values of a new row before it is shown (defaults of the table and the view).
    virtual void PrepareNew(CRecord& row);
    // A check before anything is written; it shows its own message and returns false to stay
    // open.
    virtual bool Validate();
    // Columns the editor computes from others, after the changed controls were stored.
    virtual void Complete(CRecord& row, bool is_new);
    // How a column is named to the operator (in the conflict question).
    virtual CConflictDlg::FieldLabel FieldLabeller() const;
    // Makes a control of the editor visible (its page shown) before the focus goes to it.
    virtual void Reveal(QWidget* control);
    // What the editor was opened with besides the key (a kind, a parent), which its
    // CEditorReopener is given back to open it again with a draft.
    void RememberOpenedWith(std::vector<std::int64_t> params) { opened_with_ = std::move(params); }

  private:
    static constexpr int kMissingAtOpenString = 303;
    static constexpr int kUnreadableAtOpenString = 304;
    static constexpr int kNoRightString = 5702;
    static constexpr int kGoneAtSaveString = 305;
    static constexpr int kFillFieldString = 3000;
    static constexpr int kChooseFieldString = 3001;
    static constexpr int kFieldFormString = 3002;
    static constexpr int kKeptChangingString = 949;
    static constexpr int kDraftRowGoneString = 5202;
    static constexpr int kNewItemString = 5203;
    static constexpr int kPresenceLabelId = 5200;
    // Writes of one save: the first, and one more for each conflict the operator settles.
    static constexpr int kWriteAttempts = 4;

    // A new row whose insert was sent without an answer: what it wrote.
    struct UnsureInsert {
        std::unique_ptr<CRecord> row;
        std::u16string statement;
    };

    struct FieldCheck {
        QWidget* control;
        QString label;
        // Empty for a required field.
        std::function<bool()> well_formed;
        QString form;
        // What the control showed when the row was read.
        QString shown;
    };

    void RefuseSaving(int message);
    void RefuseSaving(const QString& message);
    // Keeps what the editor read last of its row (none: missing) for RowAsLastRead.
    void NoteRead(const CRecord* row);
    // The save of a new row; of a stored row's changed fields; of a stored row with nothing
    // changed.
    void SaveNew();
    void SaveChanges();
    void SaveUntouched();
    // Says the row was deleted by another administrator, and closes without a save.
    void CloseAsGone();
    // Writes the operator's changes into row, which holds the stored row as read again; when
    // another operator changed the same fields since opening, the operator chooses. False: back
    // to editing, nothing written.
    bool MergeChanges(const CRecord& stored, CRecord& row);
    // The declared field checks; false (after the message) when one refuses the save.
    bool CheckFields();
    // A control changed by the operator, or by the draft put back.
    bool BindingChanged(std::size_t index) const;
    // Shows the draft's values in the controls; they count as changed.
    void PutDraft(const CEditDraft& draft);
    // Starts the draft and who-else-edits watches of an open editor.
    void StartWatching();
    void ShowPresenceLine();
    // Writes the draft (or removes it when nothing is changed any more).
    void KeepDraft();
    // How the draft list names the item.
    std::u16string ItemName(const CEditDraft& draft) const;

    MakeRecord make_record_;
    std::int64_t key_;
    int save_failed_string_;
    bool readable_ = true;
    std::unique_ptr<CRecord> loaded_;
    std::vector<std::unique_ptr<CFieldBinding>> bindings_;
    std::vector<FieldCheck> field_checks_;
    std::optional<UnsureInsert> unsure_insert_;
    std::vector<std::int64_t> opened_with_;
    // Controls a restored draft changed.
    std::vector<bool> restored_;
    bool restore_declined_ = false;
    std::filesystem::path draft_file_;
    // The changes the draft file holds now (nothing written yet: empty).
    CEditDraft::Values kept_;
    bool draft_written_ = false;
    // The draft stays after closing: the row was gone at the save.
    bool keep_draft_ = false;
    CDraftKeeper* keeper_ = nullptr;
    CPresenceWatch* presence_ = nullptr;
};
