/*
 * Compares in the edit's own line-end form, so an untouched text is recognised.
 */
#include "forum/edited_text.h"

#include "shell/qt_text.h"

std::u16string EditedText(const QString& shown, const std::u16string& loaded) {
    if (shown == FromCrLf(loaded)) {
        return loaded;
    }
    return ToCrLf(shown);
}
