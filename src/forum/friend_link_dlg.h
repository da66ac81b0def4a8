#pragma once

#include <QImage>

#include <string>

#include "shell/record_editor.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The editor of one friend link: dialog 243 "文字友情链接信息" for a text link, dialog 244
// "图片友情链接信息" for an image link, which adds the image address and a preview of the image.
class CFriendLinkDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kTextLink = 0;
    static constexpr int kImageLink = 1;

    static constexpr int kTextDialogId = 243;
    static constexpr int kImageDialogId = 244;
    static constexpr int kTitleId = 1089;
    static constexpr int kLinkId = 1124;
    static constexpr int kDescriptionId = 1049;
    static constexpr int kEnableId = 1064;
    static constexpr int kLogoId = 1003;
    static constexpr int kPreviewId = 1123;
    static constexpr int kPictureId = 32829;

    // link_id 0 edits a new link of the given kind; an existing link is edited in the form of
    // the kind given.
    CFriendLinkDlg(int link_id, int kind, QWidget* owner = nullptr);

    // The stored link's key after a successful save.
    int LinkId() const { return static_cast<int>(Key()); }
    int Kind() const { return kind_; }
    // The image the picture area shows (null until a preview succeeded).
    const QImage& Picture() const { return picture_; }

    // Downloads the image at the address of 1003 and shows it unscaled; silent when that fails.
    void ShowPicture();

  private:
    void PrepareNew(CRecord& row) override;

    int kind_;
    QImage picture_;
    QLineEdit* title_;
    QLineEdit* link_;
    QPlainTextEdit* description_;
    QCheckBox* enable_;
    QLineEdit* logo_ = nullptr;
    QLabel* picture_area_ = nullptr;
};
