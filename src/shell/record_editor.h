#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/conflict_dlg.h"
#include "shell/field_binding.h"

class CRecord;
class QAbstractButton;
class QComboBox;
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
class CRecordEditor : public QDialog {
    Q_OBJECT
  public:
    using MakeRecord = std::function<std::unique_ptr<CRecord>(std::int64_t key)>;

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
    // True when the operator changed a control since the row was shown.
    bool HasChanges() const;

  protected:
    CRecordEditor(MakeRecord make_record, std::int64_t key, int save_failed_string, QWidget* owner);
    ~CRecordEditor() override;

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

  private:
    static constexpr int kMissingAtOpenString = 303;
    static constexpr int kUnreadableAtOpenString = 304;
    static constexpr int kNoRightString = 5702;
    static constexpr int kGoneAtSaveString = 305;
    static constexpr int kFillFieldString = 3000;
    static constexpr int kChooseFieldString = 3001;
    static constexpr int kFieldFormString = 3002;
    static constexpr int kKeptChangingString = 949;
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

    MakeRecord make_record_;
    std::int64_t key_;
    int save_failed_string_;
    bool readable_ = true;
    std::unique_ptr<CRecord> loaded_;
    std::vector<std::unique_ptr<CFieldBinding>> bindings_;
    std::vector<FieldCheck> field_checks_;
    std::optional<UnsureInsert> unsure_insert_;
};
