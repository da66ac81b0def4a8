/*
 * Finds free Alt letters for a form's buttons and writes them into their texts. Letters in use are
 * gathered first, from the menu bar and from the buttons that already carry one; then each
 * remaining button goes through the list of pairs. The form must already be laid out, because a
 * button's present width decides whether the letter fits.
 */
#include "shell/button_mnemonics.h"

#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include "shell/menu_tree.h"
#include "shell/qt_text.h"

namespace {

// "words<TAB>letter" pairs, separated by two tabs, tried in order.
constexpr int kMnemonicList = 3204;
constexpr int kWindowMenu = 327;

}  // namespace

QChar MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&')) {
                return text[i + 1].toUpper();
            }
            // A doubled ampersand is a literal one, so both are skipped: "A&&B(&n)" gives N, not
            // B. An ampersand at the very end marks nothing.
            ++i;
        }
    }
    return {};
}

QString MenuBarMnemonics() {
    QString letters;
    const CMenuTree menu = CMenuTree::MainMenu();
    for (const MenuEntry& entry : menu.Entries()) {
        if (const QChar letter = MnemonicOf(ToQString(entry.text)); !letter.isNull()) {
            letters += letter;
        }
    }
    if (const QChar letter = MnemonicOf(ResourceText(kWindowMenu)); !letter.isNull()) {
        letters += letter;
    }
    return letters;
}

void AddButtonMnemonics(QWidget* form) {
    const QStringList pairs = ResourceText(kMnemonicList).split(QStringLiteral("\t\t"));
    QString taken = MenuBarMnemonics();
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    // This pass must finish before any letter is given out, or an early button could take the
    // letter a later one already carries.
    for (const QPushButton* button : buttons) {
        if (const QChar letter = MnemonicOf(button->text()); !letter.isNull()) {
            taken += letter;
        }
    }
    for (QPushButton* button : buttons) {
        const QString text = button->text();
        if (text.isEmpty() || text.contains(QLatin1Char('&'))) {
            continue;
        }
        for (const QString& pair : pairs) {
            const QStringList parts = pair.split(QLatin1Char('\t'));
            if (parts.size() != 2 || parts[1].size() != 1 || !text.startsWith(parts[0])) {
                continue;
            }
            const QChar letter = parts[1][0].toUpper();
            // A later pair may match the same words with another letter, so the search goes on.
            if (taken.contains(letter)) {
                continue;
            }
            // A button too narrow for the letter as well keeps its words whole instead.
            const QString shown = QStringLiteral("%1(%2)").arg(text, QString(letter));
            // The width is measured without the ampersand, which is not drawn.
            const int margins =
                2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            if (button->fontMetrics().horizontalAdvance(shown) + margins > button->width()) {
                break;
            }
            taken += letter;
            // Both values go into one arg call, so a "%2" inside the button's own words is not
            // replaced.
            button->setText(QStringLiteral("%1(&%2)").arg(text, QString(letter)));
            break;
        }
    }
}
