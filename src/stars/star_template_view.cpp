/*
 * Edits the profile template as one text, with refresh, preview, guarded saving and drafts.
 * AfterRefresh reads the row and notes in read_ whether it was stored, missing or unreadable;
 * loaded_ keeps the text as read, and the binding measures unsaved edits against it. Save passes
 * the text to Store, which writes only over the row it expects and settles conflicts with the
 * operator; ShowStored then makes the result the new basis. A restored draft waits in pending_
 * until a refresh has filled the edit, and PutDraft then lays it over.
 */
#include "stars/star_template_view.h"

#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/draft_folder.h"
#include "data/draft_writer.h"
#include "data/edit_merge.h"
#include "data/history_recorder.h"
#include "data/utf.h"
#include "shell/conflict_dlg.h"
#include "shell/html_preview_button.h"
#include "shell/draft_keeper.h"
#include "shell/editor_reopener.h"
#include "shell/message_box.h"
#include "shell/presence_watch.h"
#include "shell/qt_text.h"
#include "shell/save_failure.h"
#include "shell/text_binding.h"
#include "stars/profile_merge.h"
#include "stars/star_record.h"

namespace {

constexpr int kTitle = 178;
constexpr int kDiscardQuestion = 354;
constexpr int kSaved = 355;
constexpr int kSaveFailed = 356;
constexpr int kUnreadable = 907;
constexpr int kUntouched = 908;
constexpr int kDeletedQuestion = 909;
constexpr int kTemplateLabel = 910;
constexpr int kKeptChanging = 949;
// Writes of one save: the first, and one more for each conflict the operator settles.
constexpr int kWriteAttempts = 3;

}  // namespace

CStarTemplateView::CStarTemplateView(QWidget* parent) : CManageView(parent) {}

CStarTemplateView::~CStarTemplateView() = default;

void CStarTemplateView::BuildForm() {
    title_ = ResourceText(kTitle);

    constexpr int kWidth = 480;
    constexpr int kHeight = 280;
    SetFormSize(kWidth, kHeight);
    const int button_y = kHeight - kFormMargin - kButtonHeight;

    text_ = new QPlainTextEdit;
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    binding_ = std::make_unique<CTextBinding>(text_, u"content");
    Place(text_, kTextId,
          QRect(kFormMargin, kFormMargin, kWidth - 2 * kFormMargin,
                button_y - kControlGap - kFormMargin),
          Anchor::kWidenAndLengthen);

    // The first of four equal buttons, counted from the right edge with three gaps between them.
    // What is left of it goes to the presence label, so a wider button row shortens that label.
    int x = kWidth - kFormMargin - 4 * kButtonWidth - 3 * kControlGap;
    if (CHistoryRecorder::Shared()) {
        // Left of the buttons: who else has the template open.
        auto* presence = new QLabel;
        presence->hide();
        Place(presence, kPresenceId,
              QRect(kFormMargin, button_y, x - kControlGap - kFormMargin, kButtonHeight),
              Anchor::kMoveDown);
        presence_ = new CPresenceWatch(presence, u"star", IntToText(CStarRecord::kTemplateId),
                                       CDbSession::Login());
    }
    // The template as a star's page shows it: each marker filled with a sample value.
    auto* preview = new CHtmlPreviewButton(text_, this, [this] {
        return ToQString(MergeProfileSample(CTextBinding::StoredText(*text_)));
    });
    Place(preview, CHtmlPreviewButton::kControlId, QRect(x, button_y, kButtonWidth, kButtonHeight),
          Anchor::kMoveRightAndDown);
    x += kButtonWidth + kControlGap;
    const std::pair<int, QString> buttons[] = {{1009, QStringLiteral("刷新")},
                                               {kSaveId, QStringLiteral("保存")},
                                               {1047, QStringLiteral("关闭")}};
    for (const auto& [id, text] : buttons) {
        QPushButton* button = AddButton(id, text, QRect(x, button_y, kButtonWidth, kButtonHeight),
                                        Anchor::kMoveRightAndDown);
        // Refreshing goes through RefreshAsked, which asks about unsaved edits first.
        if (id == 1009) {
            connect(button, &QPushButton::clicked, this, &CStarTemplateView::RefreshAsked);
        } else if (id == kSaveId) {
            connect(button, &QPushButton::clicked, this, &CStarTemplateView::Save);
        } else {
            connect(button, &QPushButton::clicked, this, &CManageView::CloseRequested);
        }
        x += kButtonWidth + kControlGap;
    }
    // Drafts are kept only where there is a folder for them and CEditorReopener knows this class
    // name, the one KeepDraft writes into the draft as its editor.
    if (CDraftFolder::Current() != nullptr && CEditorReopener::Knows(metaObject()->className())) {
        keeper_ = new CDraftKeeper(this, [this] { KeepDraft(); });
    }
}

// Only sets the draft aside; the next AfterRefresh puts it into the edit, since a refresh would
// overwrite text placed there now. kept_ takes the draft's text, so KeepDraft does not write the
// same text again and DropDraft knows there is a file to remove.
void CStarTemplateView::RestoreDraft(const CEditDraft& draft, std::filesystem::path file) {
    pending_ = draft;
    draft_file_ = std::move(file);
    kept_ = draft.changed.count(u"content") != 0 ? draft.changed.at(u"content") : u"";
}

void CStarTemplateView::PutDraft() {
    const CEditDraft draft = std::move(*pending_);
    // Moving the draft out leaves the optional filled; without the reset, each refresh would lay
    // the draft over again and KeepDraft would stay switched off.
    pending_.reset();
    const auto text = draft.changed.find(u"content");
    if (text == draft.changed.end()) {
        return;
    }
    const auto read = draft.as_read.find(u"content");
    if (read != draft.as_read.end()) {
        // The save is checked against the text the draft started from; a template deleted since
        // is then said to be gone, and created again only when the operator says so.
        if (!loaded_) {
            loaded_ = std::make_unique<CStarRecord>(CStarRecord::kTemplateId);
        }
        loaded_->SetContent(read->second);
        read_ = Read::kStored;
        // The old text is shown first, as the basis, and the typed text is put over it, so the
        // difference counts as unsaved. With "A" as read, "B" typed and "C" stored since, the edit
        // shows B, measured against A, and the save then meets C as a conflict.
        binding_->Show(*loaded_);
    }
    text_->setPlainText(FromCrLf(text->second));
}

void CStarTemplateView::KeepDraft() {
    const CDraftFolder* folder = CDraftFolder::Current();
    // While a draft is still waiting, the edit does not hold its text. Going on would find no
    // unsaved edits and remove the very file that is to be restored.
    if (folder == nullptr || pending_) {
        return;
    }
    // Edits the operator has taken back need no draft, so an earlier one goes.
    if (!HasUnsavedEdits()) {
        DropDraft();
        return;
    }
    const std::u16string text = CTextBinding::StoredText(*text_);
    // The text already in the file is not written again.
    if (kept_ && *kept_ == text && !draft_file_.empty()) {
        return;
    }
    if (draft_file_.empty()) {
        draft_file_ = folder->NewFile();
    }
    CEditDraft draft = folder->NewDraft();
    draft.editor = metaObject()->className();
    draft.table = u"star";
    draft.key = CStarRecord::kTemplateId;
    draft.item = ToU16(title_);
    // The row as read goes along so that a later save can be checked against it. If the template
    // was missing or unreadable there is nothing to record, and PutDraft then keeps what its own
    // refresh found.
    if (loaded_ != nullptr && read_ == Read::kStored) {
        for (const auto& [column, value] : loaded_->Columns()) {
            draft.as_read.emplace(column, value);
        }
    }
    draft.changed.emplace(u"content", text);
    draft.saved_at =
        ToU16(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    kept_ = text;
    CDraftWriter::Write(draft_file_, draft.Format());
}

// Removes the file only if a draft was written or restored. The file name is kept, so a later
// draft of this view uses it again.
void CStarTemplateView::DropDraft() {
    if (!draft_file_.empty() && kept_) {
        CDraftWriter::Remove(draft_file_);
    }
    kept_.reset();
}

void CStarTemplateView::AfterRefresh() {
    auto stored = std::make_unique<CStarRecord>(CStarRecord::kTemplateId);
    switch (CDbSession::Current().FindRecord(*stored)) {
        case CDbConnection::Lookup::kFound:
            read_ = Read::kStored;
            break;
        case CDbConnection::Lookup::kMissing:
            read_ = Read::kMissing;
            // A missing template is an empty text to start from: anything typed counts as a
            // change, and saving can create the row.
            stored->SetContent(u"");
            break;
        case CDbConnection::Lookup::kFailed:
            read_ = Read::kUnreadable;
            loaded_.reset();
            // An empty edit; what the operator types in it still counts as unsaved.
            binding_->Show(*stored);
            ShowMessage(this, kUnreadable, MessageButtons::kOk, MessageIcon::kWarning);
            // A draft that holds the text it started from supplies the missing basis: PutDraft
            // fills loaded_ and sets read_ to kStored, so saving is possible although the read
            // failed.
            if (pending_) {
                PutDraft();
            }
            return;
    }
    loaded_ = std::move(stored);
    binding_->Show(*loaded_);
    if (pending_) {
        PutDraft();
    }
}

bool CStarTemplateView::Save() {
    // Without a read there is no basis to guard the write with, so saving is refused until a
    // refresh succeeds or a draft provides one.
    if (read_ == Read::kUnreadable || loaded_ == nullptr) {
        ShowMessage(this, kUnreadable, MessageButtons::kOk, MessageIcon::kWarning);
        return false;
    }
    if (!binding_->Changed()) {
        ShowMessage(this, kUntouched, MessageButtons::kOk, MessageIcon::kNone);
        return false;
    }
    const std::u16string text = CTextBinding::StoredText(*text_);
    if (!Store(text)) {
        return false;
    }
    // The draft goes only after the text is stored; any failure before this leaves both the edit
    // and the draft file.
    ShowStored(text);
    DropDraft();
    ShowMessage(this, kSaved, MessageButtons::kOk, MessageIcon::kNone);
    return true;
}

bool CStarTemplateView::Store(const std::u16string& text) {
    CDbConnection& db = CDbSession::Current();
    // The template as this view read it (none: an empty one), and the row as stored now.
    CStarRecord opened(CStarRecord::kTemplateId);
    if (read_ == Read::kStored) {
        opened = *loaded_;
    }
    // Three versions of the row are kept apart: opened is what the operator started from and stays
    // fixed, basis is what the next write expects to find, and stored is the row as last reported.
    CStarRecord basis = opened;
    CStarRecord stored(CStarRecord::kTemplateId);
    using Outcome = CGuardedWrite::Outcome;
    // This start value serves a template that was missing when read but is found now: another
    // operator's new row is handled like a changed one, through the conflict check.
    Outcome outcome = Outcome::kChanged;
    if (read_ == Read::kStored) {
        CStarRecord mine = basis;
        mine.SetContent(text);
        outcome = CGuardedWrite::Update(db, basis, mine, stored);
    } else {
        // None was there when it was read: created meanwhile by another operator, or still not.
        switch (db.FindRecord(stored)) {
            case CDbConnection::Lookup::kFound:
                break;
            case CDbConnection::Lookup::kMissing:
                outcome = Outcome::kGone;
                break;
            case CDbConnection::Lookup::kFailed:
                ShowSaveFailure(this, kSaveFailed);
                return false;
        }
    }
    // One turn judges the last outcome and, after a conflict, writes again. With kWriteAttempts at
    // 3, conflicts are settled in turns 0, 1 and 2; if the row has changed yet again in turn 3,
    // the save gives up.
    for (int attempt = 0;; ++attempt) {
        switch (outcome) {
            case Outcome::kSaved:
            case Outcome::kNothing:
                return true;
            case Outcome::kGone:
                // Deleted by another operator since it was read: created again only when he
                // says so.
                if (read_ == Read::kStored &&
                    ShowMessage(this, kDeletedQuestion, MessageButtons::kYesNo,
                                MessageIcon::kQuestion) != MessageAnswer::kYes) {
                    return false;
                }
                // When the view had found no template, it is created without a question. A failed
                // insert is reported and ends the save; it is not tried again.
                outcome = InsertTemplate(text);
                if (outcome != Outcome::kSaved) {
                    ShowWriteFailure(this, outcome, kSaveFailed);
                }
                return outcome == Outcome::kSaved;
            case Outcome::kChanged:
                break;
            default:
                ShowWriteFailure(this, outcome, kSaveFailed);
                return false;
        }
        if (attempt == kWriteAttempts) {
            ShowMessage(this, kKeptChanging, MessageButtons::kOk, MessageIcon::kWarning);
            return false;
        }
        // Changed by another operator since it was read.
        CStarRecord edited = opened;
        edited.SetContent(text);
        // The write starts from the row as it is now, so columns other than content that someone
        // else changed are not set back to their old values.
        CStarRecord written = stored;
        written.SetContent(text);
        const std::vector<ColumnConflict> conflicts =
            CEditMerge(opened, edited).Conflicts(stored, written);
        if (!conflicts.empty()) {
            const auto label = [](const std::u16string&) { return ResourceText(kTemplateLabel); };
            switch (CConflictDlg::Ask(conflicts, label, this)) {
                case ConflictChoice::kKeepMine:
                    break;
                case ConflictChoice::kTakeTheirs:
                    // Their text becomes the new basis and replaces what was typed. The result is
                    // false because nothing of the operator's was stored, so Save does not report
                    // success.
                    read_ = Read::kStored;
                    ShowStored(stored.Content());
                    return false;
                case ConflictChoice::kBack:
                    // The edit and its basis stay untouched, so the operator can go on and save
                    // again.
                    return false;
            }
        }
        // The row just compared becomes the one the next write expects. It must be copied first,
        // because the same call reports the current row in stored.
        basis = stored;
        outcome = CGuardedWrite::Update(db, basis, written, stored);
    }
}

void CStarTemplateView::ShowStored(const std::u16string& text) {
    // What is stored now is what a later change is measured against; the operator keeps his
    // place in the text.
    const int position = text_->textCursor().position();
    const int scrolled = text_->verticalScrollBar()->value();
    read_ = Read::kStored;
    loaded_ = std::make_unique<CStarRecord>(CStarRecord::kTemplateId);
    loaded_->SetContent(text);
    binding_->Show(*loaded_);
    QTextCursor cursor = text_->textCursor();
    // The new text may be shorter than the old one. characterCount includes the closing paragraph
    // mark, so "abc" counts 4 and its last valid position is 3.
    cursor.setPosition(
        std::min(position, static_cast<int>(text_->document()->characterCount() - 1)));
    text_->setTextCursor(cursor);
    // Set after the cursor, because placing the cursor may scroll the view to it.
    text_->verticalScrollBar()->setValue(scrolled);
}

QString CStarTemplateView::OthersEditing() const {
    return presence_ != nullptr ? presence_->Text() : QString();
}

bool CStarTemplateView::HasUnsavedEdits() const {
    return binding_->Changed();
}

// Agreeing also removes the draft, so the discarded text does not come back later. Without unsaved
// edits there is no question, but a leftover draft is removed just the same.
bool CStarTemplateView::MayDiscard() {
    if (HasUnsavedEdits() && ShowMessage(this, kDiscardQuestion, MessageButtons::kYesNo,
                                         MessageIcon::kQuestion) != MessageAnswer::kYes) {
        return false;
    }
    DropDraft();
    return true;
}

void CStarTemplateView::RefreshAsked() {
    if (MayDiscard()) {
        Refresh();
    }
}

bool CStarTemplateView::MayClose() {
    return MayDiscard();
}

std::unique_ptr<CRecord> CStarTemplateView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CStarRecord>(static_cast<int>(id));
}

// The template is edited in the view itself, so no editor is opened for a row.
bool CStarTemplateView::RunEditor(std::int64_t&) {
    return false;
}

// With unsaved edits the news is not passed on, so the typed text and its basis stay. The other
// operator's change is then met by the guarded write when this view saves.
void CStarTemplateView::RowChangedElsewhere(std::u16string_view table) {
    if (!HasUnsavedEdits()) {
        CManageView::RowChangedElsewhere(table);
    }
}
