/*
 * Edits the label and content of a single album note. The edit boxes hold the text being typed,
 * while label_text_ and content_text_ hold the texts last accepted, at first the ones passed in.
 * accept copies the boxes into them only after the note has passed the check, and reject compares
 * the two to find unsaved typing.
 */
#include "music/album_note_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "music/album_notes.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSeparatorInLabel = 251;
constexpr int kLineBreakInNote = 252;

}  // namespace

CAlbumNoteDlg::CAlbumNoteDlg(const QString& label, const QString& content, QWidget* owner)
    : QDialog(owner),
      label_(new QLineEdit(label, this)),
      content_(new QLineEdit(content, this)),
      label_text_(label),
      content_text_(content) {
    setWindowTitle(QStringLiteral("专辑描述"));
    SetControlId(label_, kLabelId);
    SetControlId(content_, kContentId);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("说明"), this), 0, 0);
    fields->addWidget(label_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("内容"), this), 1, 0);
    fields->addWidget(content_, 1, 1);
    fields->setColumnMinimumWidth(1, 320);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAlbumNoteDlg::accept);
    // A pointer to a virtual function still calls the override, so Cancel reaches
    // CAlbumNoteDlg::reject and its question.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    label_->setFocus();
}

void CAlbumNoteDlg::accept() {
    // The packed notes cannot give back every text; such a note is refused here, before it is
    // stored in a form that reads back differently.
    switch (FindAlbumNoteFault({ToU16(label_->text()), ToU16(content_->text())})) {
        case AlbumNoteFault::kSeparatorInLabel:
            // The message text has a "%s" where the separator character is filled in, so the text
            // shown follows kAlbumNoteSeparator if that changes.
            ShowMessage(this,
                        ResourceText(kSeparatorInLabel)
                            .replace(QStringLiteral("%s"), QString(QChar(kAlbumNoteSeparator))),
                        MessageButtons::kOk, MessageIcon::kWarning);
            // The focus goes to the label because that is the box to correct; the dialog stays
            // open with both texts intact.
            label_->setFocus();
            return;
        case AlbumNoteFault::kLineBreak:
            ShowMessage(this, kLineBreakInNote, MessageButtons::kOk, MessageIcon::kWarning);
            return;
        case AlbumNoteFault::kNone:
            break;
    }
    label_text_ = label_->text();
    content_text_ = content_->text();
    QDialog::accept();
}

void CAlbumNoteDlg::reject() {
    // The texts are compared, not the fact of typing, so a change that was typed back closes
    // without a question. QDialog also calls reject for Escape and for the window's close button,
    // so they ask as well.
    const bool changed = label_->text() != label_text_ || content_->text() != content_text_;
    if (changed && !AskToDiscardEdits(this)) {
        return;
    }
    QDialog::reject();
}
