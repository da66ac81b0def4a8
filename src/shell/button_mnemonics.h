#pragma once

#include <QString>

class QPushButton;
class QWidget;

// Alt-letter mnemonics for the buttons of a view. The mnemonic list (a numbered string) gives a
// letter for the words a button starts with ("新增" N, "删除" D, ...); a button gets the first
// letter of its words that is still free, shown the way the menu shows its own ("新增(&N)"). The
// letters of the main menu's entries are never free, so Alt+letter opens the same menu in every
// view, nor is a letter an earlier button of the form took. Buttons whose words have no free
// letter, whose button is too narrow to show it as well, or that already carry one, stay as they
// are.
void AddButtonMnemonics(QWidget* form);

// The letters that the main window's menu bar uses for its entries (its own menus and 窗口).
QString MenuBarMnemonics();

// Whether the words, as the button would show them, fit inside its frame.
bool WordsFit(const QPushButton* button, const QString& shown);

// Gives a button new words and keeps the Alt letter it had ("禁用投票(&J)" becomes "启用投票(&J)").
void SetButtonWords(QPushButton* button, const QString& words);

// The mnemonic letter of a text ("新增(&N)" gives N), or nothing.
QChar MnemonicOf(const QString& text);
