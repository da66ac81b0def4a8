#include "shell/program_identity.h"

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QPixmap>

#include "shell/qt_text.h"
#include "shell/qt_translations.h"

extern const char kProgramIcon[];
extern const std::size_t kProgramIcon_size;

QString ProgramVersion() {
    return QStringLiteral(VENLORA_VERSION);
}

QString ProgramNameAndVersion() {
    return ResourceText(128) + QLatin1Char(' ') + ProgramVersion();
}

QIcon ProgramIcon() {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(kProgramIcon),
                       static_cast<int>(kProgramIcon_size), "PNG");
    return QIcon(QPixmap::fromImage(image));
}

void SetUpProgramIdentity(QApplication& /*app*/) {
    QApplication::setApplicationName(ResourceText(128));
    QApplication::setApplicationVersion(ProgramVersion());
    QApplication::setWindowIcon(ProgramIcon());
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Month and day names of calendars and date pickers follow the default locale.
    QLocale::setDefault(chinese);
    // Qt's own dialogs and buttons speak it too.
    InstallQtTranslations();
}
