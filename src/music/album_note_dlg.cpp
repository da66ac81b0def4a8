#include "music/album_note_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/control_id.h"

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
    label_text_ = label_->text();
    content_text_ = content_->text();
    QDialog::accept();
}
