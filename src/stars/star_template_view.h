#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "data/edit_draft.h"
#include "shell/manage_view.h"

class CDraftKeeper;
class CPresenceWatch;
class CStarRecord;
class CTextBinding;
class QPlainTextEdit;

// Dialog 237 "Zavu迷之星模板管理": the profile template in one multi-line edit, reloaded by
// Refresh and stored by Save. It has no list. A save writes only a text the operator changed, and
// follows the editors' rules: a template that could not be read is never written over (保存
// refuses until 刷新 reads it), one that another operator changed or created since it was read is
// a conflict the operator settles, and one deleted since is created again only when he says so.
// A missing template (no row) is created by the first save. Like an editor it keeps a draft of
// the text not saved yet, and is opened with one that a console left behind (RestoreDraft).
class CStarTemplateView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32813;
    static constexpr int kTextId = 1003;
    static constexpr int kSaveId = 1031;
    // Who else has the template open (with the shared history on).
    static constexpr int kPresenceId = 5230;

    explicit CStarTemplateView(QWidget* parent = nullptr);
    ~CStarTemplateView() override;

    // Button 1031: stores the edit's text as the template and says whether it was saved.
    bool Save();
    // Button 1009 (and F5): reads the template again, after asking when the edit holds changes.
    void RefreshAsked();
    // Whether the edit holds text not saved yet.
    bool HasUnsavedEdits() const;
    // Closing (1047, the window's own close, the window menu, the program's exit) asks first
    // when edits would go.
    bool MayClose() override;

    // The first read of the template shows the draft's text over it, as a change not saved yet;
    // the save is checked against the template as the draft had read it.
    void RestoreDraft(const CEditDraft& draft, std::filesystem::path file);
    // Where the view keeps its draft (empty: none yet).
    const std::filesystem::path& DraftFile() const { return draft_file_; }
    // Who else has the template open, as shown (empty: nobody, or not known).
    QString OthersEditing() const;

  protected:
    void BuildForm() override;
    bool LoadRows() override { return true; }
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    // Read again only while it holds no unsaved edit.
    void RowChangedElsewhere(std::u16string_view table) override;
    bool RunEditor(std::int64_t& id) override;
    // Refresh reads the template into the edit.
    void AfterRefresh() override;

  private:
    // What the last refresh found.
    enum class Read { kUnreadable, kMissing, kStored };

    // True when nothing unsaved would be lost, or the operator agrees to lose it.
    bool MayDiscard();
    // Writes the text against the row as read again now; false when nothing was written.
    bool Store(const std::u16string& text);
    // The edit shows the text as the stored template, keeping the operator's place in it.
    void ShowStored(const std::u16string& text);
    // Puts the draft waiting for the first read into the edit.
    void PutDraft();
    // Writes the draft of the unsaved text, or removes it when there is none.
    void KeepDraft();
    void DropDraft();

    QPlainTextEdit* text_ = nullptr;
    std::unique_ptr<CTextBinding> binding_;
    Read read_ = Read::kUnreadable;
    // The template as read by the last refresh (empty content when missing); null when unreadable.
    std::unique_ptr<CStarRecord> loaded_;
    std::optional<CEditDraft> pending_;
    std::filesystem::path draft_file_;
    // The text the draft file holds (nothing written yet: none).
    std::optional<std::u16string> kept_;
    CDraftKeeper* keeper_ = nullptr;
    CPresenceWatch* presence_ = nullptr;
};
