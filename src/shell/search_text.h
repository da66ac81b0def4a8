#pragma once

#include <QString>
#include <QStringView>

// The form in which list filters compare texts: case-folded, with the full-width forms of Latin
// letters and digits (Ａ, ｚ, ０ ...) read as their half-width letters and digits. A text that
// nothing changes comes back sharing the original's storage.
QString FoldForSearch(const QString& text);
