/*
 * Checks what the change history keeps of edits, from the SQLite file up to real database writes.
 * The store tests append hand-made entries and read them back, some through a second handle; the
 * fixture's tests write through the session's link and then open the history file afresh to
 * compare. Between the two stands CHistoryRecorder, whose state is static: Start names the
 * operator and the file, and only writes after it leave entries. Rows that merely set the scene
 * are therefore added before Start. TearDown stops the recorder and withdraws the failure
 * reporter, so that neither reaches into the next test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "articles/news_record.h"
#include "data/change_history.h"
#include "data/change_undo.h"
#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/delete_rows.h"
#include "data/history_recorder.h"
#include "data/utf.h"
#include "support/probe_record.h"
#include "support/statement_log.h"
#include "support/test_database.h"

namespace {

namespace fs = std::filesystem;

// The mask keeps setuid, setgid and sticky as well, so an unexpected special bit also fails a
// comparison with 0600. A failed stat gives 0xFFFF, which no real result can equal, since 07777 is
// 0x0FFF.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

// Reads the raw bytes, past the store's own interface. A file that cannot be opened comes back as
// an empty string, so finding nothing in it means something only when the file is known to exist.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The action is left for the caller to set, and the id has no meaning until Append has filled it
// in.
HistoryEntry Entry(std::u16string key, std::vector<HistoryChange> changes) {
    HistoryEntry entry;
    entry.time = u"2026-01-02 03:04:05";
    entry.operator_name = u"小蓝";
    entry.server = u"db.example.com:3306";
    entry.database = u"site";
    entry.table = u"news";
    entry.key = std::move(key);
    entry.changes = std::move(changes);
    return entry;
}

TEST(ChangeHistoryStore, KeepsEntriesNewestFirstWithTheirColumnsInOrder) {
    TemporaryFolder folder;
    // Nothing here creates the two folder levels above the file; Open has to make them.
    const fs::path file = folder.Path() / "state" / "venlora" / "history.sqlite";
    CChangeHistory history;
    ASSERT_TRUE(history.Open(file)) << history.Error();
    // Folder and file are their owner's alone.
    EXPECT_EQ(Mode(file.parent_path()), 0700u);
    EXPECT_EQ(Mode(file), 0600u);

    // A single quote, a double quote, a CR LF and an emoji that takes two UTF-16 units: text that
    // would be damaged by careless quoting or by converting one unit at a time.
    HistoryEntry first =
        Entry(u"7", {{u"title", u"旧'标题", u"新\"标题\r\n😀", false}, {u"body", u"", u"x", false}});
    first.action = HistoryEntry::Action::kInsert;
    ASSERT_TRUE(history.Append(first));
    // This entry is built by hand and still holds both values beside its secret flag, so it is the
    // store, not the recorder, that has to drop them.
    HistoryEntry second = Entry(u"8", {{u"password", u"must-not-be-kept", u"nor-this", true}});
    second.action = HistoryEntry::Action::kDelete;
    ASSERT_TRUE(history.Append(second));
    EXPECT_GT(second.id, first.id);

    // Read again through a new handle, as the history window does.
    CChangeHistory reread;
    ASSERT_TRUE(reread.Open(file));
    const auto entries = reread.Entries();
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    // Both entries carry the same time from Entry(), so newest first cannot rest on the time; it
    // has to follow the order of appending.
    EXPECT_EQ((*entries)[0].key, u"8");
    EXPECT_EQ((*entries)[0].action, HistoryEntry::Action::kDelete);
    EXPECT_EQ((*entries)[1].key, u"7");
    EXPECT_EQ((*entries)[1].action, HistoryEntry::Action::kInsert);
    EXPECT_EQ((*entries)[1].operator_name, u"小蓝");
    EXPECT_EQ((*entries)[1].server, u"db.example.com:3306");
    EXPECT_EQ((*entries)[1].database, u"site");
    EXPECT_EQ((*entries)[1].time, u"2026-01-02 03:04:05");
    // The entry itself carries its column names, joined by a comma and a space, without a call to
    // Changes.
    EXPECT_EQ((*entries)[1].columns, u"title, body");

    // The columns come back as they were appended: title before body, where sorting by name would
    // turn them round.
    const auto changes = reread.Changes(first.id);
    ASSERT_TRUE(changes);
    ASSERT_EQ(changes->size(), 2u);
    EXPECT_EQ((*changes)[0].column, u"title");
    EXPECT_EQ((*changes)[0].old_value, u"旧'标题");
    EXPECT_EQ((*changes)[0].new_value, u"新\"标题\r\n😀");
    EXPECT_EQ((*changes)[1].column, u"body");

    const auto secret = reread.Changes(second.id);
    ASSERT_TRUE(secret);
    ASSERT_EQ(secret->size(), 1u);
    EXPECT_TRUE((*secret)[0].secret);
    EXPECT_EQ((*secret)[0].old_value, u"");
    EXPECT_EQ((*secret)[0].new_value, u"");
    // Empty values from Changes could also come from masking while reading. Searching the file
    // itself tells whether the texts were written to it.
    const std::string bytes = FileBytes(file);
    EXPECT_EQ(bytes.find("must-not-be-kept"), std::string::npos);
    EXPECT_EQ(bytes.find("nor-this"), std::string::npos);
}

TEST(ChangeHistoryStore, AnExistingFileOpenToOthersIsMadeOwnerOnly) {
    TemporaryFolder folder;
    const fs::path file = folder.Path() / "history.sqlite";
    // SQLite takes an empty file for a new database, so Open can succeed and only the mode is in
    // question.
    std::ofstream(file).close();
    // Replacing sets the mode to 0777 whatever the umask took away when the file was created.
    fs::permissions(file, fs::perms::all, fs::perm_options::replace);
    CChangeHistory history;
    ASSERT_TRUE(history.Open(file)) << history.Error();
    EXPECT_EQ(Mode(file), 0600u);
}

TEST(ChangeHistoryStore, AFolderThatCannotBeMadeFailsWithAReason) {
    TemporaryFolder folder;
    // A plain file stands where the folder should be.
    std::ofstream(folder.Path() / "blocked").close();
    CChangeHistory history;
    // A path that runs through a plain file cannot be created even by root, whom a folder without
    // write permission would not stop.
    EXPECT_FALSE(history.Open(folder.Path() / "blocked" / "venlora" / "history.sqlite"));
    EXPECT_FALSE(history.Error().empty());
    EXPECT_FALSE(history.IsOpen());
}

TEST(ChangeHistoryRecorder, PasswordColumnsAreSecretAndUnchangedColumnsAreLeftOut) {
    // The match ignores case and accepts more than the bare word: old_password and member_pass
    // count too.
    for (const char16_t* column : {u"password", u"PassWord", u"old_password", u"member_pass"}) {
        EXPECT_TRUE(CHistoryRecorder::IsSecretColumn(column)) << ToNarrow(column);
    }
    for (const char16_t* column : {u"name", u"title", u"email"}) {
        EXPECT_FALSE(CHistoryRecorder::IsSecretColumn(column)) << ToNarrow(column);
    }
    CRecord before;
    before.SetString(u"id", u"3");
    before.SetString(u"name", u"a");
    before.SetString(u"password", u"old");
    before.SetString(u"email", u"same");
    CRecord after = before;
    after.SetString(u"name", u"b");
    after.SetString(u"password", u"new");
    after.SetString(u"only_in_after", u"x");
    // Of the four columns in before, id and email are equal and drop out, which leaves name and
    // password. A column found only in after is not reported. The password counts as changed, but
    // both of its values come back empty.
    const std::vector<HistoryChange> changes = CHistoryRecorder::ChangedColumns(before, after);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].column, u"name");
    EXPECT_EQ(changes[0].old_value, u"a");
    EXPECT_EQ(changes[0].new_value, u"b");
    EXPECT_EQ(changes[1].column, u"password");
    EXPECT_TRUE(changes[1].secret);
    EXPECT_EQ(changes[1].old_value, u"");
    EXPECT_EQ(changes[1].new_value, u"");
}

// The record operations against the private MariaDB, recorded into a history of the test's own.
class HistoryRecordingTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(Db().Execute(CProbeRecord::kCreate));
        // The reporter is shared by the whole program and captures this fixture, so TearDown has
        // to replace it before the fixture is destroyed.
        CHistoryRecorder::SetFailureReporter(
            [this](const std::string& reason) { reports_.push_back(reason); });
    }
    // The recorder stops first, so nothing the base class does on the way down can be recorded or
    // reported.
    void TearDown() override {
        CHistoryRecorder::Stop();
        CHistoryRecorder::SetFailureReporter({});
        DatabaseTest::TearDown();
    }
    static CDbConnection& Db() { return CDbSession::Current(); }

    // Entries carry these texts as given. The server is a label here, so the tests can expect it
    // back whatever port the test server listens on.
    void StartIn(const fs::path& file) {
        CHistoryRecorder::Start({u"小蓝", u"127.0.0.1:3306", u"site", {}}, file);
    }
    // Opens a handle of its own on each call, and so sees what has reached the file. A failed read
    // comes back as an empty list, which makes the size worth checking before an index is used.
    std::vector<HistoryEntry> Entries() {
        CChangeHistory history;
        EXPECT_TRUE(history.Open(folder_.Path() / "history.sqlite"));
        return history.Entries().value_or(std::vector<HistoryEntry>{});
    }
    std::vector<HistoryChange> Changes(std::int64_t id) {
        CChangeHistory history;
        EXPECT_TRUE(history.Open(folder_.Path() / "history.sqlite"));
        return history.Changes(id).value_or(std::vector<HistoryChange>{});
    }

    TemporaryFolder folder_;
    std::vector<std::string> reports_;
};

TEST_F(HistoryRecordingTest, AnInsertAnUpdateOfTwoColumnsAndADeleteEachLeaveTheirEntry) {
    StartIn(folder_.Path() / "history.sqlite");
    CProbeRecord probe;
    probe.SetString(u"name", u"first");
    probe.SetString(u"body", u"text");
    ASSERT_TRUE(Db().InsertRecord(probe));
    const int id = Db().InsertId();

    CProbeRecord stored(id);
    ASSERT_TRUE(Db().LoadRecord(stored));
    stored.SetString(u"name", u"second");
    // The quote and the single backslash have to be escaped for the statement, yet the history
    // must show them as typed.
    stored.SetString(u"body", u"it's \\ new");
    ASSERT_TRUE(Db().UpdateRecord(stored));
    // Written again unchanged: nothing to record.
    ASSERT_TRUE(Db().UpdateRecord(stored));
    ASSERT_TRUE(Db().DeleteRecord(CProbeRecord(id)));
    // A delete that matched no row changed nothing.
    ASSERT_TRUE(Db().DeleteRecord(CProbeRecord(id)));

    const std::vector<HistoryEntry> entries = Entries();
    // Five writes were sent; less the unchanged update and the delete without a match, 5 - 2 = 3
    // entries remain.
    ASSERT_EQ(entries.size(), 3u);
    for (const HistoryEntry& entry : entries) {
        EXPECT_EQ(entry.table, u"probe");
        EXPECT_EQ(entry.key, IntToText(id));
        EXPECT_EQ(entry.operator_name, u"小蓝");
        EXPECT_EQ(entry.server, u"127.0.0.1:3306");
        EXPECT_EQ(entry.database, u"site");
        // The clock is not fixed, so only the length is checked: ten characters of date, a space
        // and eight of time make 19.
        EXPECT_EQ(entry.time.size(), 19u);
    }
    EXPECT_EQ(entries[0].action, HistoryEntry::Action::kDelete);
    EXPECT_EQ(entries[1].action, HistoryEntry::Action::kUpdate);
    EXPECT_EQ(entries[2].action, HistoryEntry::Action::kInsert);

    const std::vector<HistoryChange> update = Changes(entries[1].id);
    // The expected order is body, then name, which is not the order of the SetString calls above.
    ASSERT_EQ(update.size(), 2u);
    EXPECT_EQ(update[0].column, u"body");
    EXPECT_EQ(update[0].old_value, u"text");
    EXPECT_EQ(update[0].new_value, u"it's \\ new");
    EXPECT_EQ(update[1].column, u"name");
    EXPECT_EQ(update[1].old_value, u"first");
    EXPECT_EQ(update[1].new_value, u"second");

    // The delete keeps the row as it was.
    bool name_kept = false;
    for (const HistoryChange& change : Changes(entries[0].id)) {
        if (change.column == u"name") {
            name_kept = change.old_value == u"second" && change.new_value.empty();
        }
    }
    EXPECT_TRUE(name_kept);
    // An insert has its value on the new side, where the delete above has it on the old side with
    // an empty new one.
    bool inserted_name = false;
    for (const HistoryChange& change : Changes(entries[2].id)) {
        inserted_name = inserted_name || (change.column == u"name" && change.new_value == u"first");
    }
    EXPECT_TRUE(inserted_name);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(HistoryRecordingTest, BatchUpdatesRecordEachRowTheyChanged) {
    std::vector<int> ids;
    for (const char16_t* publish : {u"N", u"Y", u"N"}) {
        ASSERT_TRUE(
            Db().Execute(u"insert into news(title,newskey,publish,content) values('t','旧','" +
                         std::u16string(publish) + u"','c')"));
        ids.push_back(Db().InsertId());
    }
    // Starting after the inserts keeps them out of the count. Of N, Y, N, publishing changes the
    // first and the third row, and the keyword changes one more: 2 + 1 = 3 entries.
    StartIn(folder_.Path() / "history.sqlite");
    ASSERT_TRUE(SetNewsPublished(ids, true));
    ASSERT_TRUE(SetNewsKeyword({ids[0]}, u"新"));

    const std::vector<HistoryEntry> entries = Entries();
    // The item that was published already did not change.
    ASSERT_EQ(entries.size(), 3u);
    // Newest first puts the keyword, which was set last, at index 0 and the two publish entries at
    // 1 and 2.
    EXPECT_EQ(entries[0].key, IntToText(ids[0]));
    const std::vector<HistoryChange> keyword = Changes(entries[0].id);
    ASSERT_EQ(keyword.size(), 1u);
    EXPECT_EQ(keyword[0].column, u"newskey");
    EXPECT_EQ(keyword[0].old_value, u"旧");
    EXPECT_EQ(keyword[0].new_value, u"新");
    std::vector<std::u16string> published;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].table, u"news");
        EXPECT_EQ(entries[i].action, HistoryEntry::Action::kUpdate);
        const std::vector<HistoryChange> changes = Changes(entries[i].id);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].column, u"publish");
        EXPECT_EQ(changes[0].old_value, u"N");
        EXPECT_EQ(changes[0].new_value, u"Y");
        published.push_back(entries[i].key);
    }
    // The order of the rows within one batch is left open. Both lists are sorted as text, where
    // "10" comes before "9", so they agree whatever the ids are.
    std::sort(published.begin(), published.end());
    std::vector<std::u16string> expected{IntToText(ids[0]), IntToText(ids[2])};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(published, expected);
}

TEST_F(HistoryRecordingTest, BatchActionsCostOneStatementPlusOnePerChangedRow) {
    std::vector<int> news;
    for (const char16_t* publish : {u"N", u"Y", u"N"}) {
        ASSERT_TRUE(Db().Execute(u"insert into news(title,publish) values('t','" +
                                 std::u16string(publish) + u"')"));
        news.push_back(Db().InsertId());
    }
    std::vector<std::unique_ptr<CRecord>> probes;
    for (const char16_t* name : {u"one", u"two", u"three"}) {
        CProbeRecord probe;
        probe.SetString(u"name", name);
        ASSERT_TRUE(Db().InsertRecord(probe));
        // Only the key is handed over, so the names expected in the delete entries at the end
        // cannot come from these records.
        probes.push_back(std::make_unique<CProbeRecord>(Db().InsertId()));
    }
    StartIn(folder_.Path() / "history.sqlite");
    struct Case {
        const char* name;
        std::function<void()> act;
        // The rows the action changes.
        std::size_t changed;
    };
    // The cases run in this order on the same rows and share one history. One news item starts as
    // published, so the first case changes two rows; no item has the new keyword yet, so the
    // second changes all three.
    const Case cases[] = {
        {"publish three news items", [&] { EXPECT_TRUE(SetNewsPublished(news, true)); }, 2},
        {"set their keyword", [&] { EXPECT_TRUE(SetNewsKeyword(news, u"新")); }, 3},
        {"delete three rows",
         [&] {
             EXPECT_EQ(DeleteRecords(Db(), probes),
                       std::vector<CGuardedWrite::Outcome>(3, CGuardedWrite::Outcome::kSaved));
         },
         3},
    };
    std::size_t entries = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatementLog log;
        c.act();
        // The bound is 1 + 2 = 3 statements for publishing and 1 + 3 = 4 for the other two.
        // Reading each row separately before deleting it would take 3 + 3 = 6 and fail.
        const auto sent = log.All();
        // The rows read once for the history, then the statements of the action.
        EXPECT_LE(sent.size(), 1 + c.changed);
        // The history keeps growing over the cases, so the expected total runs 2, 5, 8.
        entries += c.changed;
        EXPECT_EQ(Entries().size(), entries);
    }
    // Each deleted row is recorded as it was.
    const std::vector<HistoryEntry> recorded = Entries();
    std::vector<std::u16string> names;
    // The deletes ran last, so newest first puts them at indexes 0 to 2. Their names are sorted
    // before comparing, which gives one, three, two.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recorded[i].action, HistoryEntry::Action::kDelete);
        for (const HistoryChange& change : Changes(recorded[i].id)) {
            if (change.column == u"name") {
                names.push_back(change.old_value);
            }
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"one", u"three", u"two"}));
}

// StartIn is not called here, and the TearDown of any earlier test has stopped the recorder. Not
// even an empty history file may appear.
TEST_F(HistoryRecordingTest, NothingIsRecordedWhileTheHistoryIsStopped) {
    CProbeRecord probe;
    probe.SetString(u"name", u"quiet");
    ASSERT_TRUE(Db().InsertRecord(probe));
    EXPECT_FALSE(fs::exists(folder_.Path() / "history.sqlite"));
}

TEST_F(HistoryRecordingTest, AnUnwritableHistoryNeverStopsASaveAndIsReportedOnce) {
    std::ofstream(folder_.Path() / "blocked").close();
    // Start gives no result to check; that the file cannot be opened shows only through the
    // reporter.
    StartIn(folder_.Path() / "blocked" / "history.sqlite");
    for (const char16_t* name : {u"one", u"two", u"three"}) {
        CProbeRecord probe;
        probe.SetString(u"name", name);
        ASSERT_TRUE(Db().InsertRecord(probe)) << "the save goes on";
    }
    CRecord count;
    CDbResult result = Db().Query(u"select count(*) as n from probe");
    ASSERT_TRUE(result.FillNext(count));
    EXPECT_EQ(count.GetInt(u"n"), 3);
    result.Release();
    // Three inserts met the same broken history but gave one report, and its text has to name the
    // path.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("blocked"), std::string::npos) << reports_[0];

    // A new session reports again.
    StartIn(folder_.Path() / "blocked" / "history.sqlite");
    // Starting again lifts the limit of one report, so this insert brings the total to 1 + 1 = 2.
    CProbeRecord probe;
    probe.SetString(u"name", u"four");
    ASSERT_TRUE(Db().InsertRecord(probe));
    EXPECT_EQ(reports_.size(), 2u);
}

}  // namespace
