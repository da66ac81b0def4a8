/*
 * Exercises inserting, loading, updating and deleting records through a database connection, using
 * a small probe table. The fixture creates the table before each of its tests, which then work on
 * the session's current connection. Values travel in records: setters fill the columns to be
 * written, and a load puts the columns of a result row back into the record. The last test stands
 * apart, building its own connections that cannot log in or cannot reach a server.
 */
#include <gtest/gtest.h>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "support/probe_record.h"
#include "support/test_database.h"

namespace {

class ConnectionTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A fatal failure during set-up makes GoogleTest skip the test body, so no test runs
        // without its table.
        ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    }

    // Returns the new row's id, which must be read from the connection that did the insert. The
    // check inside is not a fatal one because GoogleTest allows those only in functions returning
    // void; after a failed insert the helper still returns.
    int Insert(const std::u16string& name, const std::u16string& body) {
        CProbeRecord record;
        record.SetString(u"name", name);
        record.SetString(u"body", body);
        CDbConnection& db = CDbSession::Current();
        EXPECT_TRUE(db.InsertRecord(record));
        return db.InsertId();
    }
};

TEST_F(ConnectionTest, TextRoundTripsWithQuotesBackslashesAndFourByteCharacters) {
    // After C++ unescaping, each doubled backslash is a single one in the text. U+1F3A4 takes two
    // UTF-16 units here and four bytes in UTF-8, which MySQL can hold only in utf8mb4.
    const std::u16string name = u"O'Neil\\x \\' '' \u5468\U0001F3A4";
    const int id = Insert(name, u"\U0001F600 \u4e2d\u6587");
    ASSERT_GT(id, 0);
    CProbeRecord loaded(id);
    ASSERT_TRUE(CDbSession::Current().LoadRecord(loaded));
    EXPECT_EQ(loaded.GetString(u"name"), name);
    EXPECT_EQ(loaded.GetString(u"body"), u"\U0001F600 \u4e2d\u6587");
}

TEST_F(ConnectionTest, NullReadsEmptyBlobIsHandedToSetBinaryAndTextIsStored) {
    CDbConnection& db = CDbSession::Current();
    ASSERT_TRUE(
        db.Execute(u"insert into probe (name, body, picture, amount) "
                   u"values ('n', 'text body', x'01020304', NULL)"));
    CProbeRecord loaded(db.InsertId());
    ASSERT_TRUE(db.LoadRecord(loaded));
    // NULL is no error: the same column reads as empty text and as the number 0.
    EXPECT_EQ(loaded.GetString(u"amount"), u"");
    EXPECT_EQ(loaded.GetInt(u"amount"), 0);
    // Binary data bypasses the text columns, so the record has no such column even though the row
    // does. The literal x'01020304' is four bytes, hence the 4 expected below.
    EXPECT_FALSE(loaded.HasColumn(u"picture"));
    EXPECT_EQ(loaded.binary_seen, u"picture:4");
    EXPECT_EQ(loaded.GetString(u"body"), u"text body");
}

TEST_F(ConnectionTest, RecordsOfOneResultShareTheirColumnNamesAndKeepTheirOwnValues) {
    Insert(u"first", u"one");
    Insert(u"second", u"");
    CRecordList<CProbeRecord> rows;
    ASSERT_TRUE(CDbSession::Current().LoadRecordList(
        u"select id, name, body, name as name, amount from probe order by id", rows));
    ASSERT_EQ(rows.size(), 2u);
    // Names are shared but values are not. A record that gains a name must therefore stop sharing
    // first, or the new column would appear in its neighbour too.
    EXPECT_TRUE(rows[0].SharesNamesWith(rows[1]));
    EXPECT_EQ(rows[0].GetString(u"name"), u"first");
    EXPECT_EQ(rows[1].GetString(u"name"), u"second");
    EXPECT_EQ(rows[0].GetString(u"body"), u"one");
    EXPECT_EQ(rows[1].GetString(u"body"), u"");
    EXPECT_EQ(rows[1].Columns().size(), 4u);  // id, name, body, amount: a repeated name once
    // A column one record gains is its own: the other records do not see it.
    rows[1].SetString(u"extra", u"mine");
    EXPECT_FALSE(rows[1].SharesNamesWith(rows[0]));
    EXPECT_FALSE(rows[0].HasColumn(u"extra"));
    EXPECT_EQ(rows[1].GetString(u"name"), u"second");
    // A record holding a column outside the result keeps it when a row fills it.
    CProbeRecord keyed(rows[0].GetInt(u"id"));
    keyed.SetString(u"note", u"kept");
    ASSERT_TRUE(CDbSession::Current().LoadRecord(keyed));
    EXPECT_EQ(keyed.GetString(u"note"), u"kept");
    EXPECT_EQ(keyed.GetString(u"name"), u"first");
}

TEST_F(ConnectionTest, ZeroRowsAndMissingKeys) {
    CDbConnection& db = CDbSession::Current();
    CProbeRecord missing(12345);
    // Set before the load to show that finding no row leaves the record's values alone.
    missing.SetString(u"name", u"kept");
    EXPECT_FALSE(db.LoadRecord(missing));
    EXPECT_EQ(missing.GetString(u"name"), u"kept");

    CRecordList<CProbeRecord> list;
    // Zero rows count as success for a list, unlike the single record above. A false result here
    // means that the statement itself failed.
    EXPECT_TRUE(db.LoadRecordList(u"select * from probe", list));
    EXPECT_TRUE(list.empty());
}

TEST_F(ConnectionTest, ListsKeepServerOrderAndAreAppendedTo) {
    Insert(u"a", u"1");
    Insert(u"b", u"2");
    Insert(u"c", u"3");
    CDbConnection& db = CDbSession::Current();
    // The list starts with one record, so the rows land at indexes 1 to 3 as c, b, a. A load that
    // cleared the list first would end with three records.
    CRecordList<CProbeRecord> list(1);
    ASSERT_TRUE(db.LoadRecordList(u"select name from probe order by name desc", list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].GetString(u"name"), u"c");
    EXPECT_EQ(list[3].GetString(u"name"), u"a");
    // Columns outside the result keep the working record's id 0.
    EXPECT_EQ(list[3].GetInt(u"id"), 0);

    // The refused statement must add nothing, so the size stays at 4.
    EXPECT_FALSE(db.LoadRecordList(u"select * from no_such_table", list));
    EXPECT_EQ(list.size(), 4u);
    // The connection stays usable after a rejected statement.
    EXPECT_TRUE(db.LoadRecordList(u"select * from probe", list));
}

TEST_F(ConnectionTest, UpdateDeleteAndEmptyStatementsAreRefused) {
    const int id = Insert(u"before", u"");
    CDbConnection& db = CDbSession::Current();
    CProbeRecord record(id);
    ASSERT_TRUE(db.LoadRecord(record));
    record.SetString(u"name", u"after");
    ASSERT_TRUE(db.UpdateRecord(record));
    // The new name differs from the stored one, so the count is 1 whether the server counts
    // matched or changed rows.
    EXPECT_EQ(db.AffectedRows(), 1u);
    CProbeRecord reloaded(id);
    ASSERT_TRUE(db.LoadRecord(reloaded));
    EXPECT_EQ(reloaded.GetString(u"name"), u"after");

    // A plain record, unlike the probe record, gives the connection nothing to run, and each of
    // the three operations answers false.
    CRecord no_statements;
    EXPECT_FALSE(db.InsertRecord(no_statements));
    EXPECT_FALSE(db.UpdateRecord(no_statements));
    EXPECT_FALSE(db.DeleteRecord(no_statements));

    EXPECT_TRUE(db.DeleteRecord(CProbeRecord(id)));
    // This record still carries the deleted row's id, so the failed load shows that the row is
    // gone.
    EXPECT_FALSE(db.LoadRecord(reloaded));
}

TEST_F(ConnectionTest, AReadingLeftUnfinishedDoesNotBlockTheNextStatement) {
    Insert(u"a", u"");
    Insert(u"b", u"");
    CDbConnection& db = CDbSession::Current();
    CProbeRecord first(0);
    // One record is loaded while the table holds two rows. The MySQL client refuses a new
    // statement while rows are still waiting, so the update below succeeds only if nothing is left
    // pending.
    ASSERT_TRUE(db.LoadRecord(first));
    EXPECT_TRUE(db.Execute(u"update probe set body='x'"));
    // This select returns a row that the test never fetches, and the update after it must still go
    // through.
    EXPECT_TRUE(db.Execute(u"select 1"));
    EXPECT_TRUE(db.Execute(u"update probe set body='y'"));
}

TEST(ConnectionFailure, UnreachableServerAndWrongPasswordFailQuietly) {
    const TestServer& server = TestServer::Get();
    // This connection gets an answer from the server but is refused at login, while the other one
    // finds no server at all.
    CDbConnection wrong_password(server.host, u"mysql", server.account, u"not-the-password",
                                 server.port);
    // A closed port on loopback: nothing listens on port 1.
    CDbConnection unreachable(u"127.0.0.1", u"mysql", server.account, server.password, 1);
    // Construction does not throw in either case. The failure shows in IsConnected, and later
    // calls report it as false, or as 0 for the insert id.
    for (CDbConnection* db : {&wrong_password, &unreachable}) {
        EXPECT_FALSE(db->IsConnected());
        EXPECT_FALSE(db->Query(u"select 1"));
        EXPECT_FALSE(db->Execute(u"select 1"));
        EXPECT_EQ(db->InsertId(), 0);
        CProbeRecord record(1);
        EXPECT_FALSE(db->LoadRecord(record));
        CRecordList<CProbeRecord> list;
        EXPECT_FALSE(db->LoadRecordList(u"select 1", list));
    }
}

}  // namespace
