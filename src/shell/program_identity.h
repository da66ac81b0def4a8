#pragma once

#include <QIcon>
#include <QString>

class QApplication;

// What identifies the program to the operator and the desktop: its version, its icon (on every
// window) and the language of the interface.
QString ProgramVersion();
// "Venlora 0.1": what --version prints.
QString ProgramNameAndVersion();
QIcon ProgramIcon();

// Sets the program's icon and makes Qt's own texts, calendars, date pickers and standard dialogs
// Chinese, whatever language the user's environment names.
void SetUpProgramIdentity(QApplication& app);
