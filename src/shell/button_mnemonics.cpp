/*
 * Hands out Alt letters in two passes over a form's buttons. The first gathers the letters already
 * in use by the menu bar and by the buttons themselves; the second tries the listed pairs for each
 * unmarked button. Fit is measured against a button's present size, so the form has to be laid out
 * first. MnemonicOf reads the "&" marks for all of this and lets SetButtonWords carry a letter
 * over to new words.
 */
#include "shell/button_mnemonics.h"

#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "shell/menu_tree.h"
#include "shell/qt_text.h"

namespace {

// "words<TAB>letter" pairs, separated by two tabs, tried in order.
constexpr int kMnemonicList = 3204;
constexpr int kWindowMenu = 327;

}  // namespace

bool WordsFit(const QPushButton* button, const QString& shown) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = shown;
    // Some styles reserve room around a button that can become the default, which leaves less
    // width for the words.
    if (button->autoDefault() || button->isDefault()) {
        option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // A little air between the words and the button's edge.
    constexpr int kAir = 4;
    return button->fontMetrics().horizontalAdvance(shown) + kAir <= contents.width();
}

QChar MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A doubled "&" is a literal one and is stepped over whole: "A&&B(&C)" gives C, where
            // stopping at the second "&" would give B.
            if (text[i + 1] != QLatin1Char('&')) {
                return text[i + 1].toUpper();
            }
            ++i;
        }
    }
    return {};
}

void SetButtonWords(QPushButton* button, const QString& words) {
    const QChar letter = MnemonicOf(button->text());
    button->setText(letter.isNull() ? words
                                    : QStringLiteral("%1(&%2)").arg(words, QString(letter)));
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
    // Letters on later buttons must be reserved too, before an earlier unmarked button can be
    // given one of them.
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
            // Several pairs may match the same words; a taken letter moves on to the next match,
            // so list order is the preference.
            if (parts.size() != 2 || parts[1].size() != 1 || !text.startsWith(parts[0])) {
                continue;
            }
            const QChar letter = parts[1][0].toUpper();
            if (taken.contains(letter)) {
                continue;
            }
            // A button too narrow for the letter as well keeps its words whole instead.
            if (!WordsFit(button, QStringLiteral("%1(%2)").arg(text, QString(letter)))) {
                break;
            }
            taken += letter;
            button->setText(QStringLiteral("%1(&%2)").arg(text, QString(letter)));
            break;
        }
    }
}
