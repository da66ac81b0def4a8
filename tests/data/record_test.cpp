/*
 * Checks that a record's columns read back as text or as numbers under their exact names, that
 * copies are independent, and which statements a plain record builds.
 */
#include <gtest/gtest.h>

#include "data/record.h"

namespace {

TEST(Record, TypedAccessors) {
    CRecord record;
    EXPECT_EQ(record.GetString(u"missing"), u"");
    EXPECT_EQ(record.GetInt(u"missing"), 0);
    record.SetInt(u"n", -5);
    EXPECT_EQ(record.GetString(u"n"), u"-5");
    EXPECT_EQ(record.GetInt(u"n"), -5);
    record.SetString(u"n", u"12abc");
    EXPECT_EQ(record.GetInt(u"n"), 12);
    record.SetString(u"n", u"abc");
    EXPECT_EQ(record.GetInt(u"n"), 0);
    // 4294967297 is 2^32 + 1, so a value cut to 32 bits would come back as 1.
    record.SetString(u"big", u"4294967297");
    EXPECT_EQ(record.GetInt64(u"big"), 4294967297LL);
}

TEST(Record, ColumnNamesAreCaseSensitiveAndCopiesAreValues) {
    CRecord record;
    record.SetString(u"id", u"1");
    record.SetString(u"ID", u"2");
    EXPECT_EQ(record.GetString(u"id"), u"1");
    EXPECT_EQ(record.GetString(u"ID"), u"2");

    CRecord copy = record;
    copy.SetString(u"id", u"9");
    EXPECT_EQ(record.GetString(u"id"), u"1");
    record = copy;
    EXPECT_EQ(record.GetString(u"id"), u"9");
    // Assigning a record to itself must leave its columns as they were.
    auto& self = record;
    record = self;
    EXPECT_EQ(record.GetString(u"ID"), u"2");
}

TEST(Record, BaseStatements) {
    CRecord record;
    EXPECT_EQ(record.SelectSql(), u"select * from  where ");
    EXPECT_EQ(record.UpdateSql(), u"");
    EXPECT_EQ(record.InsertSql(), u"");
    EXPECT_EQ(record.DeleteSql(), u"");
}

}  // namespace
