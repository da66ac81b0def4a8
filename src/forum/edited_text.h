#pragma once

#include <QString>

#include <string>

// Multi-line edits hold "\n" line ends, the stored texts CR LF. A text written back from an edit
// gets CR LF line ends, except that an edit still showing what was loaded gives back the loaded
// text byte for byte, whatever line ends it had (bodies written by the web site use bare LF).
std::u16string EditedText(const QString& shown, const std::u16string& loaded);
