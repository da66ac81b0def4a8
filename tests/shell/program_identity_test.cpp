/*
 * Checks that SetUpProgramIdentity makes Qt's own texts Chinese and gives windows an icon.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>

#include "shell/program_identity.h"

namespace {

TEST(ProgramIdentityTest, CalendarsAndQtsOwnDialogsAreChineseWhateverTheEnvironmentSays) {
    // As for a user whose environment names English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetUpProgramIdentity(*qApp);

    // Widgets take the default locale when constructed, so they are created after the set-up.
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().monthName(3), QStringLiteral("三月"));
    EXPECT_EQ(calendar.locale().dayName(6), QStringLiteral("星期六"));
    QDateEdit picker(QDate(2008, 3, 1));
    picker.setDisplayFormat(QStringLiteral("MMMM d dddd"));
    // 1 March 2008 was a Saturday, day 6 in Qt's numbering.
    EXPECT_EQ(picker.text(), QStringLiteral("三月 1 星期六"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    // Every window carries the program's icon.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QWidget window;
    EXPECT_FALSE(window.windowIcon().isNull());
}

}  // namespace
