#pragma once

#include <string>
#include <vector>

#include "shell/record_editor.h"

class CCheckedDateEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// Dialog 238 "公告信息": one announcement of the bulletin board, with its forums, its display
// period and its flags. The button 1117 turns the body into a redirect to a forum topic.
class CAnnouncementDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 238;
    static constexpr int kTitleId = 1089;
    static constexpr int kPostId = 1015;
    static constexpr int kForumsId = 1094;
    static constexpr int kStartId = 1016;
    static constexpr int kEndId = 1017;
    static constexpr int kHtmlId = 1093;
    static constexpr int kActiveId = 1095;
    static constexpr int kRedirectId = 1117;

    // The name of the member account that posts new announcements.
    static constexpr char16_t kPosterName[] = u"Quelmar";

    // announce_id 0 edits a new announcement.
    explicit CAnnouncementDlg(int announce_id, QWidget* owner = nullptr);

    // The stored announcement's key after a successful save.
    int AnnounceId() const { return static_cast<int>(Key()); }

    // Asks for a forum topic and makes the body a redirect to it; without a configured forum
    // host it says so and changes nothing.
    void InsertTopicRedirect();

  private:
    static constexpr int kNoForumHostString = 306;

    void PrepareNew(CRecord& row) override;
    // An end before the start is refused.
    bool Validate() override;
    void Complete(CRecord& row, bool is_new) override;
    int NewPoster() const;
    // The forums shown for a stored announce_forum: a stored id that the list does not offer
    // gets an entry of its own, so that it is kept.
    void ShowForums(const std::u16string& stored);
    std::vector<int> SelectedForums() const;
    void BindUnixTime(CCheckedDateEdit* edit, std::u16string column);

    std::vector<int> shown_forums_;
    QLineEdit* title_;
    QPlainTextEdit* post_;
    QListWidget* forums_;
    CCheckedDateEdit* start_;
    CCheckedDateEdit* end_;
    QLabel* start_label_ = nullptr;
    QLabel* end_label_ = nullptr;
    QCheckBox* html_;
    QCheckBox* active_;
};
