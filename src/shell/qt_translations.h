#pragma once

// Qt's own words (the standard buttons, the file and colour choosers' texts, sizes and dates) in
// the interface's language, Simplified Chinese, from the translations Qt installs
// (qt6-translations-l10n). False when they are not installed: Qt's English then stays.
bool InstallQtTranslations();
