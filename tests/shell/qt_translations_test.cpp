#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLocale>
#include <QMessageBox>

#include "shell/qt_translations.h"

namespace {

// Qt's own words speak the interface's language: the standard buttons of a box, the choosers'
// file filters, a file's size.
TEST(QtTranslations, QtsOwnWordsAreChinese) {
    ASSERT_TRUE(InstallQtTranslations());
    QMessageBox box(QMessageBox::Question, QStringLiteral("Venlora"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "All Files (*)"),
              QStringLiteral("All Files (*)"));
    EXPECT_NE(QCoreApplication::translate("QColorDialog", "&Basic colors"),
              QStringLiteral("&Basic colors"));
}

}  // namespace
