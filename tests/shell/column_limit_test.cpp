#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell_test.h"

namespace {

using ColumnLimitTest = ShellTest;

TEST_F(ColumnLimitTest, ASingleLineFieldStopsAtItsColumnCountingCharactersAsTheServerDoes) {
    QWidget form;
    auto* name = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    SetControlId(name, 1);
    SetControlId(other, 2);
    // probe.name is VARCHAR(255); probe.body is TEXT and has no length to stop at.
    LimitToColumns(&form, u"probe", {{1, u"name"}, {2, u"body"}});

    QTest::keyClicks(name, QString(260, QChar('x')));
    EXPECT_EQ(name->text().size(), 255);
    QTest::keyClicks(other, QString(300, QChar('y')));
    EXPECT_EQ(other->text().size(), 300);

    // An emoji is one character of the column, though two UTF-16 units.
    name->clear();
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5");
    QString emojis;
    for (int i = 0; i < 254; ++i) {
        emojis += emoji;
    }
    name->setText(emojis);
    QTest::keyClicks(name, QStringLiteral("ab"));
    EXPECT_EQ(name->text(), emojis + "a");

    // A text set in code is never cut.
    const QString stored(300, QChar('z'));
    name->setText(stored);
    EXPECT_EQ(name->text(), stored);
}

}  // namespace
