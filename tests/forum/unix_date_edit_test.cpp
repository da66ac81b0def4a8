#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QTime>

#include "forum/checked_date_edit.h"
#include "forum/unix_date_edit.h"

namespace {

// Each moment lies near a UTC midnight, so its local date differs from its UTC date east of UTC
// (late UTC evening) or west of it (early UTC morning): a picker that showed local fields would
// show another day.
struct ShownDay {
    qint64 seconds;
    QDate utc_date;
    QTime utc_time;
};
const ShownDay kShownDays[] = {
    {1199145600, QDate(2008, 1, 1), QTime(0, 0, 0)},
    {1199149261, QDate(2008, 1, 1), QTime(1, 1, 1)},
    {1199145599, QDate(2007, 12, 31), QTime(23, 59, 59)},
    {1202680800, QDate(2008, 2, 10), QTime(22, 0, 0)},
    {1, QDate(1970, 1, 1), QTime(0, 0, 1)},
    {2147483647, QDate(2038, 1, 19), QTime(3, 14, 7)},
};

TEST(UnixDateEditTest, ShowsTheUtcDateAndKeepsTheUtcTimeOfDay) {
    for (const ShownDay& c : kShownDays) {
        CUnixDateEdit picker;
        picker.SetUnixTime(c.seconds);
        EXPECT_EQ(picker.date(), c.utc_date) << c.seconds;
        EXPECT_EQ(picker.time(), c.utc_time) << c.seconds;
        EXPECT_EQ(picker.UnixTime(), c.seconds) << c.seconds;
        EXPECT_EQ(picker.FirstSecondOfDay(),
                  QDateTime(c.utc_date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch())
            << c.seconds;
    }
}

TEST(UnixDateEditTest, AChosenDayRunsFromItsFirstToItsLastSecond) {
    CUnixDateEdit picker;
    picker.SetUnixTime(1199149261);  // 2008-01-01 01:01:01 UTC
    picker.setDate(QDate(2009, 2, 3));
    EXPECT_EQ(picker.UnixTime(), 1233622861);  // 2009-02-03 01:01:01 UTC
    EXPECT_EQ(picker.FirstSecondOfDay(), 1233619200);
    EXPECT_EQ(picker.LastSecondOfDay(), 1233705599);

    // The last day a 32-bit unix time reaches ends with that time's last second.
    picker.setDate(QDate(2038, 1, 19));
    EXPECT_EQ(picker.LastSecondOfDay(), 2147483647);
    // No day outside the 32-bit unix times can be chosen.
    picker.setDate(QDate(2040, 5, 5));
    EXPECT_EQ(picker.date(), QDate(2038, 1, 19));
    picker.setDate(QDate(1969, 12, 31));
    EXPECT_EQ(picker.date(), QDate(1970, 1, 1));
    EXPECT_EQ(picker.FirstSecondOfDay(), 0);
}

TEST(UnixDateEditTest, StartsOnTheUtcDateOfNow) {
    const QDate before = QDateTime::currentDateTimeUtc().date();
    CUnixDateEdit picker;
    CCheckedDateEdit checked;
    const QDate after = QDateTime::currentDateTimeUtc().date();
    for (const QDate shown : {picker.date(), checked.Picker()->date()}) {
        EXPECT_TRUE(shown == before || shown == after) << shown.toString().toStdString();
    }
}

TEST(UnixDateEditTest, CheckedPickerHoldsNoDateWhileUnticked) {
    CCheckedDateEdit checked;
    checked.SetUnixTime(1202680800);  // 2008-02-10 22:00:00 UTC
    EXPECT_TRUE(checked.Tick()->isChecked());
    EXPECT_EQ(checked.Picker()->date(), QDate(2008, 2, 10));
    ASSERT_TRUE(checked.Value().has_value());
    EXPECT_EQ(checked.Value()->date(), QDate(2008, 2, 10));
    EXPECT_EQ(checked.UnixTime(), 1202680800);

    checked.SetUnixTime(0);
    EXPECT_FALSE(checked.Tick()->isChecked());
    EXPECT_FALSE(checked.Value().has_value());
    EXPECT_EQ(checked.UnixTime(), 0);
    // Ticked again, it holds the moment it showed.
    checked.Tick()->setChecked(true);
    EXPECT_EQ(checked.UnixTime(), 1202680800);
}

}  // namespace
