#pragma once

#include <QDialog>

#include <string>

class CCheckedDateEdit;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// Dialog 238 "公告信息": one announcement of the bulletin board, with its forums, its display
// period and its flags. The button 1117 turns the body into a redirect to a forum topic.
class CAnnouncementDlg : public QDialog {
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
    int AnnounceId() const { return announce_id_; }

    void accept() override;
    // Asks for a forum topic and makes the body a redirect to it.
    void InsertTopicRedirect();

  private:
    void Load();
    int NewPoster() const;

    int announce_id_;
    // The body as it was loaded, so that an untouched body is saved byte for byte.
    std::u16string loaded_post_;
    QLineEdit* title_;
    QPlainTextEdit* post_;
    QListWidget* forums_;
    CCheckedDateEdit* start_;
    CCheckedDateEdit* end_;
    QCheckBox* html_;
    QCheckBox* active_;
};
