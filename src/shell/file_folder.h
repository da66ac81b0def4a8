#pragma once

#include <QString>

class QFileDialog;

// The folder that file choosers start in: the folder of the last file the operator chose in any
// of them (the per-user value "LastFileFolder"), else the user's documents folder, else the home
// folder; never the program's working folder.
class CFileFolder {
  public:
    static QString Start();
    // Remembers the folder of a chosen file for the next chooser.
    static void Remember(const QString& chosen_file);
    // Points a chooser at Start(); after it was accepted, remembers the folder of its first file.
    static void Prepare(QFileDialog& dialog);
    static void RememberChoice(const QFileDialog& dialog);
};
