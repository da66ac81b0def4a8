/*
 * Builds the form for one friend link and ties its fields to the columns of a CFriendLinkRecord
 * through the bindings of CRecordEditor. The kind given to the constructor decides the form: an
 * image link gets an address line, a preview button and a picture area on top of the fields both
 * kinds share. The constructor creates the controls, then registers limits, required fields and
 * bindings, and calls Open last. The preview is separate from the record: it fetches the typed
 * address and changes nothing but the picture on show.
 */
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

#include "data/utf.h"
#include "forum/friend_link_record.h"
#include "shell/check_binding.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "site/download_cache.h"
#include "site/image_file.h"

namespace {

constexpr int kSaveFailed = 943;
// Both texts are filled with the picture address as typed, so the user sees which address failed.
constexpr int kPictureUnreachable = 5600;
constexpr int kNotAPicture = 5601;

}  // namespace

CFriendLinkDlg::CFriendLinkDlg(int link_id, int kind, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) {
              return std::make_unique<CFriendLinkRecord>(static_cast<int>(key));
          },
          link_id, kSaveFailed, owner),
      kind_(kind),
      title_(new QLineEdit(this)),
      link_(new QLineEdit(this)),
      description_(new QPlainTextEdit(this)),
      enable_(new QCheckBox(QStringLiteral("启用友情链接"), this)) {
    RememberOpenedWith({static_cast<std::int64_t>(kind)});
    // A kind other than kImageLink gets the text form, but kind_ keeps the number as given.
    const bool image = kind_ == kImageLink;
    setWindowTitle(image ? QStringLiteral("图片友情链接信息") : QStringLiteral("文字友情链接信息"));
    SetControlId(title_, kTitleId);
    SetControlId(link_, kLinkId);
    SetControlId(description_, kDescriptionId);
    SetControlId(enable_, kEnableId);
    description_->setMinimumSize(320, 80);

    auto* fields = new QGridLayout;
    auto label = [this](const char16_t* text) { return new QLabel(ToQString(text), this); };
    QLabel* title_label = label(u"名称");
    QLabel* link_label = label(u"网址");
    fields->addWidget(title_label, 0, 0);
    fields->addWidget(title_, 0, 1);
    fields->addWidget(link_label, 1, 0);
    fields->addWidget(link_, 1, 1);
    int row = 2;
    // For a text link logo_ and picture_area_ stay null, so code that uses them outside this block
    // has to test for that first.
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
        // With the picture anchored at the top left, whatever is cut off is lost from its right
        // and bottom edges.
        picture_area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        picture_area_->setFrameShape(QFrame::StyledPanel);
        auto* address = new QHBoxLayout;
        address->addWidget(logo_);
        address->addWidget(preview);
        fields->addWidget(label(u"图片地址"), row, 0);
        fields->addLayout(address, row, 1);
        fields->addWidget(picture_area_, row + 1, 1);
        // The address took row 2 and the picture row 3, so the description moves to row 4 and the
        // check box to row 5. In the text form they sit in rows 2 and 3.
        row += 2;
    }
    fields->addWidget(label(u"描述"), row, 0, Qt::AlignTop);
    fields->addWidget(description_, row, 1);
    fields->addWidget(enable_, row + 1, 1);

    auto* ok = new QPushButton(QStringLiteral("保存"), this);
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

    // Created on the dialog itself, this layout becomes the dialog's own; the two layouts added
    // below pass into its ownership.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"ibf_leagues",
                   {{kTitleId, u"title"}, {kLinkId, u"link"}, {kLogoId, u"logo"}});
    // A link is shown by its name and leads to its address.
    Require(title_, title_label->text());
    Require(link_, link_label->text());
    BindLine(title_, u"title");
    BindLine(link_, u"link");
    // The text form has no address line, so it binds nothing to the logo column.
    if (logo_ != nullptr) {
        BindLine(logo_, u"logo");
    }
    BindText(description_, u"description");
    // The box counts as ticked when the low byte of the stored number is exactly 1: 257 & 0xFF is
    // 1 and ticks it, while 256 gives 0 and 2 stays 2, so both leave it clear. The box itself
    // stands for "1" or "0".
    Bind(std::make_unique<CCheckBinding>(
        enable_, u"enable", u"1", u"0",
        [](const std::u16string& stored) { return (ParseLeadingInt(stored) & 0xFF) == 1; }));
    Open();
}

// The form has no control for type or position, so a new row gets them here, the type from the
// kind the dialog was opened with. An enable of 1 is what the check box binding reads as ticked.
void CFriendLinkDlg::PrepareNew(CRecord& row) {
    row.SetInt(u"enable", 1);
    row.SetInt(u"type", kind_);
    row.SetInt(u"position", 0);
}

void CFriendLinkDlg::ShowPicture() {
    if (logo_ == nullptr || logo_->text().isEmpty()) {
        return;
    }
    // A picture that cannot be had leaves the one shown before, and says why.
    const std::u16string path = DownloadToCache(ToU16(logo_->text()));
    // An empty path is how a failed download shows itself here.
    if (path.empty()) {
        ShowMessage(this, WithValues(ResourceText(kPictureUnreachable), {logo_->text()}),
                    MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    // Decoding goes into a local image, so a file that is not a picture cannot disturb picture_.
    QImage loaded;
    if (!LoadImageFile(path, loaded)) {
        ShowMessage(this, WithValues(ResourceText(kNotAPicture), {logo_->text()}),
                    MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    // The member and the label change together, which keeps Picture() equal to what the area
    // shows.
    picture_ = loaded;
    picture_area_->setPixmap(QPixmap::fromImage(picture_));
}
