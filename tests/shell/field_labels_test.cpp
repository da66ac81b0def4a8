/*
 * Checks that the words shown for database columns cover the live test schema, and that lookup and
 * parsing keep their fallback rules. The first test asks the connected database for its columns
 * and looks each one up. The second works on fixed names and a label text held in memory, so it
 * needs no database.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/field_labels.h"
#include "data/record.h"
#include "data/record_list.h"
#include "data/utf.h"
#include "support/test_database.h"

namespace {

class FieldLabelsTest : public DatabaseTest {};

// Every column the console writes has the word its editor shows for it, so the history never has
// to show a database name.
TEST_F(FieldLabelsTest, EveryWrittenColumnOfTheSiteHasALabel) {
    CRecordList<CRecord> columns;
    ASSERT_TRUE(CDbSession::Current().LoadRecordList(
        u"select TABLE_NAME as t, COLUMN_NAME as c from information_schema.COLUMNS where "
        u"TABLE_SCHEMA=DATABASE() and TABLE_NAME in ('users','disks','songs','article','news',"
        u"'star','photo','votes','votesubitems','ibf_announcements','ibf_cache_store',"
        u"'ibf_leagues') and COLUMN_NAME not in ('id','announce_id')",
        columns));
    // An empty or nearly empty result would let the loop below pass without checking anything.
    ASSERT_GT(columns.size(), 100u);
    for (const CRecord& column : columns) {
        const std::u16string table = column.GetString(u"t");
        const std::u16string name = column.GetString(u"c");
        // Column gives back the name itself when it knows no label, so an equal result means a
        // missing one.
        EXPECT_NE(CFieldLabels::Column(table, name), name) << ToUtf8(table + u"." + name);
    }
}

TEST(FieldLabelsFormatTest, LabelsListsAndTheFileFormat) {
    EXPECT_EQ(CFieldLabels::Column(u"ibf_announcements", u"announce_end"), u"结束日期");
    EXPECT_EQ(CFieldLabels::Column(u"news", u"title"), u"标题");
    // Unknown columns and tables keep their own names.
    EXPECT_EQ(CFieldLabels::Column(u"news", u"nosuch"), u"nosuch");
    EXPECT_EQ(CFieldLabels::Column(u"nosuch", u"title"), u"title");
    EXPECT_EQ(CFieldLabels::ColumnList(u"ibf_leagues", u"description, title, extra", u", "),
              u"描述, 名称, extra");
    EXPECT_EQ(CFieldLabels::ColumnList(u"ibf_leagues", u"", u", "), u"");

    // Two entries survive: the first label for t and a wins over its duplicate and loses its
    // carriage return, lines lacking a column, a label or tabs are dropped, and the last line
    // counts without a newline.
    const CFieldLabels::Entries entries = CFieldLabels::Parse(
        "# comment\n"
        "t\ta\tA\r\n"
        "t\ta\tsecond\n"
        "t\t\tno column\n"
        "t\tb\t\n"
        "no tabs\n"
        "\n"
        "u\tc\t中文");
    EXPECT_EQ(entries, (CFieldLabels::Entries{{u"t\ta", u"A"}, {u"u\tc", u"中文"}}));
}

}  // namespace
