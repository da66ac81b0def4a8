/*
 * Picks the folder a file chooser opens in. Prepare takes it from Start before the dialog runs,
 * and RememberChoice stores the folder of the first chosen file afterwards, so the next chooser
 * begins there.
 */
#include "shell/file_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "data/settings.h"
#include "shell/qt_text.h"

namespace {

constexpr std::string_view kLastFolder = "LastFileFolder";

}  // namespace

QString CFileFolder::Start() {
    if (const auto stored = CSettings().ReadText(kLastFolder)) {
        const QString folder = ToQString(*stored);
        // The stored folder may have been removed since it was written, so it is checked at each
        // start.
        if (QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) {
        return documents;
    }
    return QDir::homePath();
}

void CFileFolder::Remember(const QString& chosen_file) {
    const QString folder = QFileInfo(chosen_file).absolutePath();
    // An empty name or a folder that does not exist writes nothing, and the earlier value stays.
    if (!chosen_file.isEmpty() && QFileInfo(folder).isDir()) {
        CSettings().WriteText(kLastFolder, ToU16(folder));
    }
}

void CFileFolder::Prepare(QFileDialog& dialog) {
    dialog.setDirectory(Start());
}

void CFileFolder::RememberChoice(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty()) {
        Remember(files.constFirst());
    }
}
