#include "forum/friend_link_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/save_record.h"
#include "forum/edited_text.h"
#include "forum/friend_link_record.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "site/download_cache.h"
#include "site/image_file.h"

namespace {

constexpr int kSaveFailed = 139;

}  // namespace

CFriendLinkDlg::CFriendLinkDlg(int link_id, int kind, QWidget* owner)
    : QDialog(owner),
      link_id_(link_id),
      kind_(kind),
      title_(new QLineEdit(this)),
      link_(new QLineEdit(this)),
      description_(new QPlainTextEdit(this)),
      enable_(new QCheckBox(QStringLiteral("启用友情链接"), this)) {
    const bool image = kind_ == kImageLink;
    setWindowTitle(image ? QStringLiteral("图片友情链接信息") : QStringLiteral("文字友情链接信息"));
    SetControlId(title_, kTitleId);
    SetControlId(link_, kLinkId);
    SetControlId(description_, kDescriptionId);
    SetControlId(enable_, kEnableId);
    description_->setMinimumSize(320, 80);

    auto* fields = new QGridLayout;
    auto label = [this](const char16_t* text) { return new QLabel(ToQString(text), this); };
    fields->addWidget(label(u"名称"), 0, 0);
    fields->addWidget(title_, 0, 1);
    fields->addWidget(label(u"网址"), 1, 0);
    fields->addWidget(link_, 1, 1);
    int row = 2;
    if (image) {
        logo_ = new QLineEdit(this);
        SetControlId(logo_, kLogoId);
        auto* preview = new QPushButton(QStringLiteral("显示图片"), this);
        SetControlId(preview, kPreviewId);
        connect(preview, &QPushButton::clicked, this, &CFriendLinkDlg::ShowPicture);
        picture_area_ = new QLabel(this);
        SetControlId(picture_area_, kPictureId);
        // The picture is shown at its own size; what does not fit the area is cut off.
        picture_area_->setFixedSize(320, 80);
        picture_area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture_area_->setFrameShape(QFrame::StyledPanel);
        auto* address = new QHBoxLayout;
        address->addWidget(logo_);
        address->addWidget(preview);
        fields->addWidget(label(u"图片地址"), row, 0);
        fields->addLayout(address, row, 1);
        fields->addWidget(picture_area_, row + 1, 1);
        row += 2;
    }
    fields->addWidget(label(u"描述"), row, 0, Qt::AlignTop);
    fields->addWidget(description_, row, 1);
    fields->addWidget(enable_, row + 1, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CFriendLinkDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"ibf_leagues",
                   {{kTitleId, u"title"}, {kLinkId, u"link"}, {kLogoId, u"logo"}});
    if (link_id_ == 0) {
        enable_->setChecked(true);
    } else {
        Load();
    }
}

void CFriendLinkDlg::Load() {
    CFriendLinkRecord link(link_id_);
    if (!CDbSession::Current().LoadRecord(link)) {
        return;
    }
    title_->setText(ToQString(link.GetString(u"title")));
    link_->setText(ToQString(link.GetString(u"link")));
    if (logo_ != nullptr) {
        logo_->setText(ToQString(link.GetString(u"logo")));
    }
    loaded_description_ = link.GetString(u"description");
    description_->setPlainText(FromCrLf(loaded_description_));
    enable_->setChecked((link.GetInt(u"enable") & 0xFF) == 1);
}

void CFriendLinkDlg::accept() {
    CDbConnection& db = CDbSession::Current();
    CFriendLinkRecord link(link_id_);
    if (link_id_ != 0) {
        db.LoadRecord(link);
    }
    link.SetString(u"title", ToU16(title_->text()));
    link.SetString(u"link", ToU16(link_->text()));
    if (logo_ != nullptr) {
        link.SetString(u"logo", ToU16(logo_->text()));
    }
    link.SetString(u"description", EditedText(description_->toPlainText(), loaded_description_));
    link.SetInt(u"enable", enable_->isChecked() ? 1 : 0);

    if (link_id_ == 0) {
        link.SetInt(u"type", kind_);
        link.SetInt(u"position", 0);
    }
    if (!SaveRecord(db, link, link_id_)) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    QDialog::accept();
}

void CFriendLinkDlg::ShowPicture() {
    if (logo_ == nullptr || logo_->text().isEmpty()) {
        return;
    }
    const std::u16string path = DownloadToCache(ToU16(logo_->text()));
    if (path.empty()) {
        return;
    }
    QImage loaded;
    if (!LoadImageFile(path, loaded)) {
        return;
    }
    picture_ = loaded;
    picture_area_->setPixmap(QPixmap::fromImage(picture_));
}
