/*
 * Builds a fixed dialog in its constructor: a group with the embedded picture beside the program's
 * name and version, and a default OK button below that closes it. Nothing is updated afterwards,
 * so the texts are those read at construction.
 */
#include "shell/about_dlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/control_id.h"
#include "shell/program_identity.h"
#include "shell/qt_text.h"

// The array is declared without a length, so sizeof cannot be used on it and the size comes as a
// symbol of its own.
extern const char kAboutPicture[];
extern const std::size_t kAboutPicture_size;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于 ") + ResourceText(128));
    auto* group = new QGroupBox(this);
    auto* picture = new QLabel(group);
    SetControlId(picture, kPictureId);
    QImage image;
    // The format is named, so Qt does not have to detect it from the data.
    image.loadFromData(reinterpret_cast<const uchar*>(kAboutPicture),
                       static_cast<int>(kAboutPicture_size), "XPM");
    picture->setPixmap(QPixmap::fromImage(image));
    auto* name = new QLabel(ResourceText(128), group);
    QFont font = name->font();
    // Scales the label's own font: 10 points become 16.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    name->setFont(font);
    auto* version = new QLabel(
        ResourceText(kVersionText).replace(QStringLiteral("%s"), ProgramVersion()), group);
    SetControlId(version, kVersionId);
    auto* names = new QVBoxLayout;
    names->addWidget(name);
    names->addWidget(version);
    auto* inside = new QHBoxLayout(group);
    inside->addWidget(picture);
    inside->addLayout(names);
    inside->addStretch();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ok, 0, Qt::AlignRight);
}
