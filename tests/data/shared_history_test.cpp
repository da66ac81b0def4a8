/*
 * Each test drives real storage: the MySQL test database for the shared history and SQLite files
 * in temporary folders for the local one. Changes enter either through CHistoryRecorder, which is
 * process-wide and has to be started before a save and stopped after it, or straight through a
 * CHistoryStore with Append. They are read back through Entries and Entry, and sometimes with
 * plain SQL where the stored form itself matters. The expectations about days and clocks depend on
 * the process's time zone at the moment of the call, so tests that care about it hold a ZoneScope
 * around both writing and reading.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/change_history.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/history_recorder.h"
#include "data/history_retention.h"
#include "data/history_time.h"
#include "data/settings.h"
#include "data/shared_history.h"
#include "data/utf.h"
#include "support/probe_record.h"
#include "support/test_database.h"

// The history of changes kept in the site's own database, and what both kinds of history answer
// the history window: filtered pages, one entry with its changes, pruning by age.
namespace {

namespace fs = std::filesystem;

// The recorder and its failure reporter are static, so whatever a test starts outlives the fixture
// unless TearDown ends it. Failures reported while recording are gathered in reports_, where a
// test can count them.
class SharedHistoryTest : public DatabaseTest {
  protected:
    // With both history tables dropped, each test begins without them, and the first change
    // written has to create them. That is what lets the test of the restricted account meet a
    // refused CREATE.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(Db().Execute(CProbeRecord::kCreate));
        // The tables are the console's own: the schema's reset leaves them.
        ASSERT_TRUE(Db().Execute(u"drop table if exists venlora_history_changes"));
        ASSERT_TRUE(Db().Execute(u"drop table if exists venlora_history_entries"));
        // The reporter keeps a bare pointer to this fixture, so it must be replaced before the
        // fixture is destroyed; TearDown does that.
        CHistoryRecorder::SetFailureReporter(
            [this](const std::string& reason) { reports_.push_back(reason); });
    }
    // The recorder stops while the reporter is still in place, and only then is the reporter
    // cleared. The account goes before the base class's TearDown because dropping it still needs
    // the connection. Accounts belong to the server and not to a schema, so one left here would
    // outlast the test's tables.
    void TearDown() override {
        CHistoryRecorder::Stop();
        CHistoryRecorder::SetFailureReporter({});
        if (!restricted_.empty()) {
            Db().Execute(u"drop user if exists '" + restricted_ + u"'@'127.0.0.1'");
        }
        DatabaseTest::TearDown();
    }
    static CDbConnection& Db() { return CDbSession::Current(); }

    static CHistoryRecorder::Session Operator(std::u16string name, std::u16string machine) {
        return {std::move(name), u"127.0.0.1", TestDatabase::Name(), std::move(machine)};
    }
    // Gives the new row's id, or 0 when the insert fails, so callers test against 0. The id is
    // asked of the same connection that inserted, since an insert id is kept per connection.
    static int SaveProbe(CDbConnection& db, const std::u16string& name) {
        CProbeRecord probe;
        probe.SetString(u"name", name);
        return db.InsertRecord(probe) ? db.InsertId() : 0;
    }
    // A count gives one row even when nothing matches, so a missing table is read as 0 and not as
    // a missing row. A query that fails gives false as well.
    static bool TableExists(const std::u16string& table) {
        CRecord row;
        CDbResult result = Db().Query(
            u"select count(*) as n from information_schema.tables where "
            u"table_schema=database() and table_name='" +
            table + u"'");
        return result.FillNext(row) && row.GetInt(u"n") == 1;
    }

    TemporaryFolder folder_;
    std::vector<std::string> reports_;
    // Empty unless the test made an account. It is set before the account is created, so TearDown
    // cleans up even if a later step ends the test early.
    std::u16string restricted_;
};

// The first session leaves two entries, an insert and an update, and the second leaves four
// inserts, which makes the six expected below. Newest first, places 0 to 3 belong to the second
// operator, 4 is the update and 5 the first insert.
TEST_F(SharedHistoryTest, TwoOperatorsOnTwoMachinesSeeEachOthersChanges) {
    const fs::path first_state = folder_.Path() / "first" / "history.sqlite";
    const fs::path second_state = folder_.Path() / "second" / "history.sqlite";
    const std::time_t before = std::time(nullptr);

    // The first operator's session: a save, and an update of it.
    CHistoryRecorder::StartShared(Operator(u"小蓝", u"desk-a"), CDbSession::Login(), first_state);
    const int id = SaveProbe(Db(), u"first");
    ASSERT_NE(id, 0);
    CProbeRecord stored(id);
    ASSERT_TRUE(Db().LoadRecord(stored));
    // A quote, a backslash and a character outside ASCII together show whether the value survives
    // both the probe's own update and the history's insert unchanged.
    stored.SetString(u"name", u"it's \\ 新");
    ASSERT_TRUE(Db().UpdateRecord(stored));
    EXPECT_EQ(Db().AffectedRows(), 1u) << "the entry is written over a connection of its own";
    CHistoryRecorder::Stop();

    // The second operator's session, on another machine: more saves than entries so far, so a
    // history id read as the row's key would show.
    CHistoryRecorder::StartShared(Operator(u"小红", u"desk-b"), CDbSession::Login(), second_state);
    // These saves go over a connection other than the session's current one and are still expected
    // in the history: recording follows the running recorder, not one particular connection.
    auto second = TestDatabase::Connect();
    int last = 0;
    // If both tables count from 1, these saves get probe ids 2 to 5 while their entries get 3 to
    // 6. The last row is then 5, and a history id returned by mistake would be 6.
    for (const char16_t* name : {u"a", u"b", u"c", u"d"}) {
        last = SaveProbe(*second, name);
    }
    CRecord newest;
    CDbResult max = second->Query(u"select max(id) as id from probe");
    ASSERT_TRUE(max.FillNext(newest));
    max.Release();
    EXPECT_EQ(last, newest.GetInt(u"id")) << "InsertId after a recorded insert is the row's";

    // Each session reads the same entries, the other's included.
    for (const bool first_reads : {true, false}) {
        CHistoryRecorder::StartShared(
            first_reads ? Operator(u"小蓝", u"desk-a") : Operator(u"小红", u"desk-b"),
            CDbSession::Login(), first_reads ? first_state : second_state);
        std::string error;
        std::unique_ptr<CHistoryStore> store = CHistoryRecorder::OpenForReading(error);
        ASSERT_TRUE(store != nullptr) << error;
        const auto entries = store->Entries(HistoryQuery{});
        ASSERT_TRUE(entries);
        ASSERT_EQ(entries->size(), 6u);
        EXPECT_EQ((*entries)[0].operator_name, u"小红");
        EXPECT_EQ((*entries)[0].machine, u"desk-b");
        // The key names the changed row and not the history entry, so it has to equal the id
        // SaveProbe gave back.
        EXPECT_EQ((*entries)[0].key, IntToText(last));
        EXPECT_EQ((*entries)[4].operator_name, u"小蓝");
        EXPECT_EQ((*entries)[4].machine, u"desk-a");
        EXPECT_EQ((*entries)[4].action, HistoryEntry::Action::kUpdate);
        EXPECT_EQ((*entries)[4].columns, u"name");
        EXPECT_EQ((*entries)[4].database, TestDatabase::Name());
        // Each stamped in UTC, with the offset of this computer's clock.
        for (const HistoryEntry& entry : *entries) {
            const std::optional<std::time_t> moment = CHistoryTime::FromUtcText(entry.time);
            ASSERT_TRUE(moment) << ToUtf8(entry.time);
            EXPECT_GE(*moment, before);
            EXPECT_LE(*moment, std::time(nullptr));
            // The offset is worked out for the entry's own moment, because daylight saving can
            // give one zone different offsets at different times.
            EXPECT_EQ(entry.offset, CHistoryTime::OffsetMinutes(*moment));
        }
        // The list names only the changed columns; the old and new values are fetched for one
        // entry by its id.
        const auto update = store->Entry((*entries)[4].id);
        ASSERT_TRUE(update);
        ASSERT_EQ(update->changes.size(), 1u);
        EXPECT_EQ(update->changes[0].old_value, u"first");
        EXPECT_EQ(update->changes[0].new_value, u"it's \\ 新");
        EXPECT_EQ(update->key, IntToText(id));
    }
    // Nothing went into either local file.
    EXPECT_FALSE(fs::exists(first_state));
    EXPECT_FALSE(fs::exists(second_state));
    EXPECT_TRUE(reports_.empty());
}

// The change is handed to Record directly with its secret mark set. The row must still be written,
// so that the history shows that a password changed, but with both values null.
TEST_F(SharedHistoryTest, PasswordsAreKeptWithoutTheirValues) {
    CHistoryRecorder::StartShared(Operator(u"小蓝", u"desk-a"), CDbSession::Login(),
                                  folder_.Path() / "history.sqlite");
    HistoryEntry entry;
    entry.table = u"users";
    entry.key = u"3";
    entry.changes.push_back(HistoryChange{u"password", u"must-not-be-kept", u"nor-this", true});
    CHistoryRecorder::Record(entry);
    CRecord row;
    CDbResult result = Db().Query(
        u"select count(*) as n from venlora_history_changes where old_value is null and new_value "
        u"is null and secret=1 and column_name='password'");
    ASSERT_TRUE(result.FillNext(row));
    EXPECT_EQ(row.GetInt(u"n"), 1);
    result.Release();
    // This looks for the texts in every row, not only in the password's. A null compared with LIKE
    // is not true, so the row with its values left out is not counted.
    CDbResult leaks = Db().Query(
        u"select count(*) as n from venlora_history_changes where "
        u"old_value like '%not-be%' or new_value like '%nor-this%'");
    ASSERT_TRUE(leaks.FillNext(row));
    EXPECT_EQ(row.GetInt(u"n"), 0);
}

// The account may read and write rows but not create tables, so saves to probe succeed while the
// history cannot make its own. The recorder is given the same login as the connection that saves,
// which puts its writing under the same limits.
TEST_F(SharedHistoryTest, AnAccountThatMayNotCreateTablesIsToldOnceAndSavesGoOn) {
    const TestServer& server = TestServer::Get();
    // The process id keeps the account name apart from that of another run on the same server.
    restricted_ = u"venlora_nc_" + IntToText(getpid());
    ASSERT_TRUE(Db().Execute(u"create user '" + restricted_ +
                             u"'@'127.0.0.1' identified by 'Restricted-1'"));
    ASSERT_TRUE(Db().Execute(u"grant select, insert, update, delete on `" + TestDatabase::Name() +
                             u"`.* to '" + restricted_ + u"'@'127.0.0.1'"));
    const CDbLogin login{server.host,     TestDatabase::Name(), restricted_,
                         u"Restricted-1", server.port,          {}};
    std::unique_ptr<CDbConnection> restricted = login.Open();
    ASSERT_TRUE(restricted->IsConnected());

    CHistoryRecorder::StartShared(Operator(u"小蓝", u"desk-a"), login,
                                  folder_.Path() / "history.sqlite");
    for (const char16_t* name : {u"one", u"two", u"three"}) {
        EXPECT_NE(SaveProbe(*restricted, name), 0) << "the save goes on";
    }
    CRecord count;
    CDbResult result = Db().Query(u"select count(*) as n from probe");
    ASSERT_TRUE(result.FillNext(count));
    result.Release();
    EXPECT_EQ(count.GetInt(u"n"), 3);
    // Three changes failed to be recorded, yet one report is expected: the operator is told once
    // and not at every save. The text is the server's refusal, which names the command and the
    // table.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("CREATE"), std::string::npos) << reports_[0];
    EXPECT_NE(reports_[0].find("venlora_history_entries"), std::string::npos) << reports_[0];
    EXPECT_FALSE(TableExists(CSharedHistory::kEntriesTable));

    // Once someone who may has made the tables, the same account records.
    CSharedHistory made;
    ASSERT_TRUE(made.Prepare()) << made.Error();
    // The recorder has not been restarted, so an earlier failure must not make it give up for the
    // whole session. Only this fourth change is in the history: the three before it were not kept
    // back and written later.
    EXPECT_NE(SaveProbe(*restricted, u"four"), 0);
    const auto entries = made.Entries(HistoryQuery{});
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(reports_.size(), 1u);
}

// The same questions put to the local file and to the shared tables.
class HistoryQueryTest : public SharedHistoryTest {
  protected:
    // Six entries: two operators, two tables, three days.
    static void Fill(CHistoryStore& store) {
        struct Row {
            const char16_t* time;
            const char16_t* operator_name;
            const char16_t* table;
            const char16_t* key;
        };
        // The second and third rows lie one second apart across midnight to test the edges of a
        // period. Key 1 occurs in both tables, and key 10 begins with it, so a filter that ignored
        // the table or matched a prefix would find too much.
        constexpr Row kRows[] = {
            {u"2026-03-01 10:00:00", u"小蓝", u"news", u"1"},
            {u"2026-03-01 23:59:59", u"小红", u"news", u"2"},
            {u"2026-03-02 00:00:00", u"小蓝", u"article", u"1"},
            {u"2026-03-02 12:00:00", u"小红", u"news", u"1"},
            {u"2026-03-03 08:00:00", u"小蓝", u"news", u"1"},
            {u"2026-03-03 09:00:00", u"小蓝", u"news", u"10"},
        };
        for (const Row& row : kRows) {
            HistoryEntry entry;
            entry.time = row.time;
            entry.operator_name = row.operator_name;
            entry.machine = u"desk";
            entry.table = row.table;
            entry.key = row.key;
            entry.changes.push_back(HistoryChange{u"title", u"a", u"b", false});
            entry.changes.push_back(HistoryChange{u"content", u"c", u"d", false});
            ASSERT_TRUE(store.Append(entry)) << store.Error();
        }
    }
    // An empty text or time leaves that filter out, and a limit of 0 means no limit. before_id
    // keeps its default; a caller that pages sets it itself.
    static HistoryQuery Ask(std::u16string operator_name, std::u16string table = {},
                            std::u16string key = {}, std::optional<std::time_t> from = {},
                            std::optional<std::time_t> until = {}, int limit = 0) {
        HistoryQuery query;
        query.operator_name = std::move(operator_name);
        query.table = std::move(table);
        query.key = std::move(key);
        query.from = from;
        query.until = until;
        query.limit = limit;
        return query;
    }
    // The start of a day on this computer's clock.
    static std::time_t Midnight(int year, int month, int day) {
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month - 1;
        local.tm_mday = day;
        local.tm_isdst = -1;
        return std::mktime(&local);
    }
    // The times of the entries the query finds, in the order found.
    static std::vector<std::u16string> Times(CHistoryStore& store, const HistoryQuery& query) {
        std::vector<std::u16string> times;
        for (const HistoryEntry& entry :
             store.Entries(query).value_or(std::vector<HistoryEntry>{})) {
            times.push_back(entry.time.substr(8, 8));
        }
        return times;
    }
};

TEST_F(HistoryQueryTest, FiltersAndPagesAnswerTheSameFromEitherHistory) {
    CChangeHistory local;
    ASSERT_TRUE(local.Open(folder_.Path() / "history.sqlite"));
    CSharedHistory shared;
    for (CHistoryStore* store : std::vector<CHistoryStore*>{&local, &shared}) {
        SCOPED_TRACE(store->Where());
        Fill(*store);
        struct Case {
            HistoryQuery query;
            std::vector<std::u16string> times;
        };
        // The start of a period is included and its end is not. With 2 March 00:00 as the end, the
        // entry at exactly that time is left out; with the same time as the start, in the case
        // after it, the entry is found.
        const Case cases[] = {
            {{}, {u"03 09:00", u"03 08:00", u"02 12:00", u"02 00:00", u"01 23:59", u"01 10:00"}},
            {Ask(u"小红"), {u"02 12:00", u"01 23:59"}},
            {Ask({}, u"article"), {u"02 00:00"}},
            // A key is matched whole: "1" is not "10".
            {Ask({}, u"news", u"1"), {u"03 08:00", u"02 12:00", u"01 10:00"}},
            // A period of one day takes it whole and nothing of the next.
            {Ask({}, {}, {}, Midnight(2026, 3, 1), Midnight(2026, 3, 2)),
             {u"01 23:59", u"01 10:00"}},
            {Ask(u"小蓝", {}, {}, Midnight(2026, 3, 2)), {u"03 09:00", u"03 08:00", u"02 00:00"}},
            {Ask(u"无此人"), {}},
            {Ask({}, {}, {}, {}, {}, 2), {u"03 09:00", u"03 08:00"}},
        };
        for (const Case& one : cases) {
            EXPECT_EQ(Times(*store, one.query), one.times);
        }
        // Page after page, newest first, each entry once.
        std::vector<std::u16string> paged;
        // This operator has four entries. Two pages come back full, with 09:00 and 08:00 on the
        // 3rd, then 00:00 on the 2nd and 10:00 on the 1st. The third page is empty, and being
        // shorter than the limit it ends the loop. The bound of five stops the test if before_id
        // had no effect.
        HistoryQuery page = Ask(u"小蓝", {}, {}, {}, {}, 2);
        for (int pages = 0; pages < 5; ++pages) {
            const auto entries = store->Entries(page);
            ASSERT_TRUE(entries);
            for (const HistoryEntry& entry : *entries) {
                paged.push_back(entry.time.substr(8, 8));
                // After the inner loop this holds the id of the oldest entry on the page. The next
                // page starts below it, so that entry is not repeated.
                page.before_id = entry.id;
                EXPECT_EQ(entry.columns, u"title, content");
            }
            if (entries->size() < 2) {
                break;
            }
        }
        EXPECT_EQ(paged, (std::vector<std::u16string>{u"03 09:00", u"03 08:00", u"02 00:00",
                                                      u"01 10:00"}));
        // One entry with its changes, as acting on an entry needs it.
        const auto newest = store->Entries(Ask({}, {}, {}, {}, {}, 1));
        ASSERT_TRUE(newest && newest->size() == 1u);
        const auto entry = store->Entry(newest->front().id);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->key, u"10");
        EXPECT_EQ(entry->machine, u"desk");
        ASSERT_EQ(entry->changes.size(), 2u);
        EXPECT_EQ(entry->changes[1].column, u"content");
        EXPECT_EQ(entry->changes[1].new_value, u"d");
        // An id that no entry has gives no value, not an entry without changes.
        EXPECT_FALSE(store->Entry(newest->front().id + 100));

        // Pruning removes what is older than the time, with its changes, and keeps the rest.
        ASSERT_TRUE(store->Prune(Midnight(2026, 3, 2))) << store->Error();
        EXPECT_EQ(Times(*store, {}), (std::vector<std::u16string>{u"03 09:00", u"03 08:00",
                                                                  u"02 12:00", u"02 00:00"}));
    }
    // Change rows left behind by pruning would not show in the list of entries, so the tables are
    // asked directly. The left join gives a null entry id for a change whose entry is gone.
    CRecord orphans;
    CDbResult result = Db().Query(
        u"select count(*) as n from venlora_history_changes c left join venlora_history_entries e "
        u"on e.id=c.entry_id where e.id is null");
    ASSERT_TRUE(result.FillNext(orphans));
    EXPECT_EQ(orphans.GetInt(u"n"), 0);
}

// The process's time zone, as a console started with TZ set has it, for as long as the object
// lives.
class ZoneScope {
  public:
    // Setting TZ alone is not enough: tzset makes the C library read it again before local times
    // are worked out.
    explicit ZoneScope(const char* zone) : zone_(std::make_unique<ScopedEnvironment>("TZ", zone)) {
        tzset();
    }
    // TZ has to be put back before tzset reads it. A plain member would be destroyed only after
    // this body had run, so the pointer is there to end it earlier.
    ~ZoneScope() {
        zone_.reset();
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

  private:
    std::unique_ptr<ScopedEnvironment> zone_;
};

// The moments are 15:50, 15:55 and 16:10 UTC. On their writers' clocks they read 07:50, 23:55 and
// 08:10, so sorting by those texts would put the Shanghai entry last in time, when it is really
// the middle one.
TEST_F(HistoryQueryTest, EntriesWrittenInTwoZonesComeInTrueOrderInTheViewersZone) {
    CChangeHistory local;
    ASSERT_TRUE(local.Open(folder_.Path() / "history.sqlite"));
    CSharedHistory shared;
    for (CHistoryStore* store : std::vector<CHistoryStore*>{&local, &shared}) {
        SCOPED_TRACE(store->Where());
        // One entry of an earlier version, on its writer's clock, then three changes around
        // 16:00 UTC (midnight in Shanghai) by consoles in Los Angeles, Shanghai, Los Angeles.
        HistoryEntry old;
        // Without an offset the moment cannot be known, so this text is shown unchanged to both
        // viewers below.
        old.time = u"2026-03-01 23:00:00";
        old.key = u"old";
        ASSERT_TRUE(store->Append(old)) << store->Error();
        struct Write {
            const char* zone;
            const char16_t* utc;
            const char16_t* key;
        };
        constexpr Write kWrites[] = {
            {"America/Los_Angeles", u"2026-03-01 15:50:00", u"la-1"},
            {"Asia/Shanghai", u"2026-03-01 15:55:00", u"sh"},
            {"America/Los_Angeles", u"2026-03-01 16:10:00", u"la-2"},
        };
        for (const Write& write : kWrites) {
            // The zone must be in force when Stamp runs, because the offset stored with the entry
            // comes from it: -480 minutes for Los Angeles on this date and 480 for Shanghai.
            const ZoneScope zone(write.zone);
            HistoryEntry entry;
            CHistoryTime::Stamp(entry, CHistoryTime::FromUtcText(write.utc).value());
            entry.key = write.key;
            ASSERT_TRUE(store->Append(entry)) << store->Error();
        }

        struct Viewer {
            const char* zone;
            std::vector<std::u16string> shown;  // newest first, as the window lists them
        };
        const Viewer viewers[] = {
            {"Asia/Shanghai",
             {u"2026-03-02 00:10:00", u"2026-03-01 23:55:00", u"2026-03-01 23:50:00",
              u"2026-03-01 23:00:00"}},
            {"America/Los_Angeles",
             {u"2026-03-01 08:10:00", u"2026-03-01 07:55:00", u"2026-03-01 07:50:00",
              u"2026-03-01 23:00:00"}},
        };
        for (const Viewer& viewer : viewers) {
            SCOPED_TRACE(viewer.zone);
            const ZoneScope zone(viewer.zone);
            const auto entries = store->Entries(HistoryQuery{});
            ASSERT_TRUE(entries);
            std::vector<std::u16string> keys;
            std::vector<std::u16string> shown;
            for (const HistoryEntry& entry : *entries) {
                keys.push_back(entry.key);
                shown.push_back(CHistoryTime::Shown(entry));
            }
            EXPECT_EQ(keys, (std::vector<std::u16string>{u"la-2", u"sh", u"la-1", u"old"}));
            EXPECT_EQ(shown, viewer.shown);
            // Each writer's own clock stays known.
            EXPECT_EQ(CHistoryTime::WriterClock((*entries)[0]), u"2026-03-01 08:10:00");
            EXPECT_EQ(CHistoryTime::WriterClock((*entries)[1]), u"2026-03-01 23:55:00");
            EXPECT_EQ((*entries)[1].offset, 480);
            EXPECT_EQ((*entries)[0].offset, -480);
            EXPECT_FALSE((*entries)[3].offset.has_value());
        }
        // A day of the viewer's calendar takes the changes made in it, wherever they were made.
        const auto keys_of_day = [&store](int month, int day) {
            std::vector<std::u16string> keys;
            for (const HistoryEntry& entry :
                 store
                     ->Entries(Ask({}, {}, {}, Midnight(2026, month, day),
                                   Midnight(2026, month, day + 1)))
                     .value_or(std::vector<HistoryEntry>{})) {
                keys.push_back(entry.key);
            }
            return keys;
        };
        {
            // 1 March in Shanghai ends at 16:00 UTC, so 15:50 and 15:55 fall in it and 16:10
            // belongs to the 2nd. The entry without an offset is matched by its own text, 23:00 on
            // the 1st.
            const ZoneScope zone("Asia/Shanghai");
            EXPECT_EQ(keys_of_day(3, 1), (std::vector<std::u16string>{u"sh", u"la-1", u"old"}));
            EXPECT_EQ(keys_of_day(3, 2), (std::vector<std::u16string>{u"la-2"}));
        }
        {
            // Here 1 March runs from 08:00 UTC to 08:00 UTC the next day, which takes in all three
            // moments and leaves the 2nd empty.
            const ZoneScope zone("America/Los_Angeles");
            EXPECT_EQ(keys_of_day(3, 1),
                      (std::vector<std::u16string>{u"la-2", u"sh", u"la-1", u"old"}));
            EXPECT_EQ(keys_of_day(3, 2), (std::vector<std::u16string>{}));
        }
        // Pruning at midnight in Shanghai keeps only what came after it.
        {
            const ZoneScope zone("Asia/Shanghai");
            // The limit is 16:00 UTC on 1 March. The entry without an offset goes too, because its
            // 23:00 is compared on the local clock; read as UTC it would be later than the limit
            // and would stay.
            ASSERT_TRUE(store->Prune(Midnight(2026, 3, 2))) << store->Error();
            const auto kept = store->Entries(HistoryQuery{});
            ASSERT_TRUE(kept);
            ASSERT_EQ(kept->size(), 1u);
            EXPECT_EQ(kept->front().key, u"la-2");
        }
    }
}

TEST_F(SharedHistoryTest, TablesOfAnEarlierVersionKeepTheirEntriesAndGainOffsets) {
    // The tables as an earlier version made them, with one of its entries.
    const auto make_old_tables = [] {
        ASSERT_TRUE(Db().Execute(u"drop table if exists venlora_history_changes"));
        ASSERT_TRUE(Db().Execute(u"drop table if exists venlora_history_entries"));
        ASSERT_TRUE(Db().Execute(
            u"create table venlora_history_entries (id bigint unsigned not null auto_increment "
            u"primary key, `time` datetime not null, `operator` varchar(100) not null, machine "
            u"varchar(255) not null, server varchar(255) not null, database_name varchar(64) not "
            u"null, table_name varchar(64) not null, row_key varchar(255) not null, `action` "
            u"varchar(6) not null, key by_time (`time`)) engine=InnoDB default charset=utf8mb4"));
        ASSERT_TRUE(Db().Execute(
            u"create table venlora_history_changes (entry_id bigint unsigned not null, position "
            u"int not null, column_name varchar(64) not null, old_value longtext null, new_value "
            u"longtext null, secret tinyint not null default 0, primary key (entry_id, position)) "
            u"engine=InnoDB default charset=utf8mb4"));
        ASSERT_TRUE(Db().Execute(
            u"insert into venlora_history_entries(`time`,`operator`,machine,server,database_name,"
            u"table_name,row_key,`action`) values('2026-03-01 23:00:00','小蓝','desk','s','d',"
            u"'news','old','update')"));
    };
    const std::time_t moment = CHistoryTime::FromUtcText(u"2026-03-01 15:50:00").value();
    // The zone is fixed so that both halves write the same entry: 15:50 UTC with an offset of
    // -480, which is 07:50 on the writer's clock.
    const auto append_new = [moment](CHistoryStore& store) {
        const ZoneScope zone("America/Los_Angeles");
        HistoryEntry entry;
        CHistoryTime::Stamp(entry, moment);
        entry.key = u"new";
        EXPECT_TRUE(store.Append(entry)) << store.Error();
    };
    make_old_tables();
    {
        // No Prepare is called, so using the store must itself bring the tables up to date. The
        // block ends the store's life before the tables are made anew. Shown runs outside any
        // ZoneScope, so the expected 23:50, eight hours after 15:50, holds for a process zone of
        // UTC+8.
        CSharedHistory store;
        append_new(store);
        const auto entries = store.Entries(HistoryQuery{});
        ASSERT_TRUE(entries && entries->size() == 2u);
        EXPECT_EQ((*entries)[0].time, u"2026-03-01 15:50:00") << "stored in UTC";
        EXPECT_EQ((*entries)[0].offset, -480);
        EXPECT_EQ(CHistoryTime::Shown((*entries)[0]), u"2026-03-01 23:50:00");
        EXPECT_EQ((*entries)[1].key, u"old");
        EXPECT_FALSE((*entries)[1].offset.has_value());
        EXPECT_EQ(CHistoryTime::Shown((*entries)[1]), u"2026-03-01 23:00:00");
    }

    // An account that may not alter the table records on, on its writer's clock as before.
    make_old_tables();
    const TestServer& server = TestServer::Get();
    restricted_ = u"venlora_na_" + IntToText(getpid());
    ASSERT_TRUE(Db().Execute(u"create user '" + restricted_ +
                             u"'@'127.0.0.1' identified by 'Restricted-1'"));
    // Without the right to alter, the offset column cannot be added. The tables already exist, so
    // the missing right to create does not matter here.
    ASSERT_TRUE(Db().Execute(u"grant select, insert, delete on `" + TestDatabase::Name() +
                             u"`.* to '" + restricted_ + u"'@'127.0.0.1'"));
    CSharedHistory store(
        CDbLogin{server.host, TestDatabase::Name(), restricted_, u"Restricted-1", server.port, {}});
    append_new(store);
    CRecord row;
    // The stored text is read directly to see which clock was used. With nowhere to keep an
    // offset, a UTC time could not be told from the writers' times already there, so 07:50 is
    // stored and not 15:50.
    CDbResult result =
        Db().Query(u"select `time` from venlora_history_entries where row_key='new'");
    ASSERT_TRUE(result.FillNext(row));
    result.Release();
    EXPECT_EQ(row.GetString(u"time"), u"2026-03-01 07:50:00");
    const auto entries = store.Entries(HistoryQuery{});
    ASSERT_TRUE(entries && entries->size() == 2u);
    EXPECT_FALSE((*entries)[0].offset.has_value());
}

// Retention: the first change of a session removes what is older, unless a window is open.
class HistoryRetentionTest : public ::testing::Test {
  protected:
    // A session left running would carry over into the next test, where the first change would no
    // longer be the first of its session.
    void TearDown() override { CHistoryRecorder::Stop(); }

    // The extra folder lets a case clear the history by removing the parent, along with any side
    // files SQLite keeps next to the database.
    fs::path File() const { return folder_.Path() / "state" / "history.sqlite"; }
    // An entry recorded days ago.
    void AppendDaysAgo(int days) {
        CChangeHistory history;
        ASSERT_TRUE(history.Open(File()));
        HistoryEntry entry;
        CHistoryTime::Stamp(entry, std::time(nullptr) - days * 86400L);
        entry.key = IntToText(days);
        entry.changes.push_back(HistoryChange{u"title", u"a", u"b", false});
        ASSERT_TRUE(history.Append(entry));
    }
    // Opens the file afresh, so it sees what was really stored, newest first. It uses EXPECT_TRUE
    // because ASSERT_TRUE cannot be used in a function that returns a value.
    std::vector<std::u16string> Keys() {
        CChangeHistory history;
        EXPECT_TRUE(history.Open(File()));
        std::vector<std::u16string> keys;
        for (const HistoryEntry& entry : history.Entries().value_or(std::vector<HistoryEntry>{})) {
            keys.push_back(entry.key);
        }
        return keys;
    }
    // Goes through the recorder, unlike AppendDaysAgo, so it counts as a change of the session and
    // can set off pruning.
    void RecordOne() {
        HistoryEntry entry;
        entry.key = u"new";
        entry.changes.push_back(HistoryChange{u"title", u"a", u"b", false});
        CHistoryRecorder::Record(entry);
    }

    TemporaryFolder folder_;
    TemporaryFolder config_;
    // Declared after config_ because it takes its path, and destroyed before it, so the variable
    // does not outlive the folder it names.
    ScopedEnvironment config_dir_{"VENLORA_CONFIG_DIR", config_.Path().string()};
};

TEST_F(HistoryRetentionTest, EntriesOlderThanTheRetentionGoAtTheFirstChangeOfASession) {
    struct Case {
        std::optional<std::uint32_t> days;  // the deployment value; nothing: not set
        std::vector<std::u16string> kept;
    };
    const Case cases[] = {
        {std::nullopt, {u"new", u"30", u"364"}},  // a year by default
        {30, {u"new", u"29"}},
        {0, {u"new", u"30", u"364", u"400"}},  // 0 keeps everything
    };
    for (const Case& one : cases) {
        // Each case starts with no history and no stored setting; otherwise the number of days
        // written by the case before could still apply.
        fs::remove_all(File().parent_path());
        fs::remove(config_.Path() / "deployment");
        if (one.days) {
            ASSERT_TRUE(CSettings(config_.Path()).WriteDword("HistoryRetentionDays", *one.days));
        }
        // In the case of 30 days, an entry aged exactly 30 would lie on the limit, where the
        // seconds the test takes decide, so 29 is used. An unset value compares unequal to 30 and
        // takes the other branch.
        for (const int days : {400, 364, one.days == 30u ? 29 : 30}) {
            AppendDaysAgo(days);
        }
        CHistoryRecorder::Start({u"小蓝", u"s", u"d", u"m"}, File());
        RecordOne();
        EXPECT_EQ(Keys(), one.kept);
        // Ending the session gives the next case a first change of its own, which is when pruning
        // takes place.
        CHistoryRecorder::Stop();
    }
}

TEST_F(HistoryRetentionTest, NothingIsPrunedWhileAHistoryWindowIsOpen) {
    AppendDaysAgo(400);
    AppendDaysAgo(10);
    CHistoryRetention::WindowOpened();
    CHistoryRecorder::Start({u"小蓝", u"s", u"d", u"m"}, File());
    // Two changes are made to show that the second does not prune either while the window is open.
    // A change that had to skip pruning must also not use up the session's turn, or the last step
    // would keep the entry of 400 days.
    RecordOne();
    RecordOne();
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"new", u"new", u"10", u"400"}));
    // Once the window is closed, the session's next change prunes.
    CHistoryRetention::WindowClosed();
    RecordOne();
    EXPECT_EQ(Keys(), (std::vector<std::u16string>{u"new", u"new", u"new", u"10"}));
}

}  // namespace
