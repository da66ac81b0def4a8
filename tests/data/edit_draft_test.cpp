#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "data/draft_folder.h"
#include "data/draft_writer.h"
#include "data/edit_draft.h"
#include "data/process_state.h"
#include "support/test_database.h"

namespace {

// What the site holds, and what an operator types.
const std::u16string kOdd =
    u"first\nbare LF\rbare CR\r\nCR LF\u00a0no-break\u2028\u2029 \U0001F3B5\ttab \\n \\ end  ";

CDraftFolder::Owner Zavu() {
    return {u"正式站点", u"db.example.com:3306", u"site", u"zavu"};
}

CEditDraft Sample(const CDraftFolder& folder) {
    CEditDraft draft = folder.NewDraft();
    draft.editor = "CArticleDlg";
    draft.params = {215, 21, -1};
    draft.table = u"article";
    draft.key = 42;
    draft.item = u"日程：演唱会\u00a0台北";
    draft.saved_at = u"2027-01-03 10:00:00";
    draft.as_read = {{u"title", u"旧"}, {u"content", u"a\nb"}, {u"empty", u""}};
    draft.changed = {{u"content", kOdd}, {u"title", u""}};
    return draft;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

TEST(EditDraftTest, EveryValueComesBackExactlyAndADamagedFileIsNoDraft) {
    const CDraftFolder folder("/nowhere", Zavu());
    const CEditDraft draft = Sample(folder);
    const std::string text = draft.Format();
    const std::optional<CEditDraft> read = CEditDraft::Parse(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->changed, draft.changed);
    EXPECT_EQ(read->as_read, draft.as_read);
    EXPECT_EQ(read->params, draft.params);
    EXPECT_EQ(read->key, 42);
    EXPECT_EQ(read->item, draft.item);
    EXPECT_EQ(read->editor, "CArticleDlg");
    EXPECT_TRUE(read->SameOwner(draft));
    EXPECT_EQ(read->ChangedLength(), kOdd.size());

    // Cut short inside a line, or with a line that is not UTF-8: nothing of it is offered.
    EXPECT_FALSE(CEditDraft::Parse(text.substr(0, text.size() / 2)));
    EXPECT_FALSE(CEditDraft::Parse(text + "content\ttext\t\xff\n"));
    EXPECT_FALSE(CEditDraft::Parse(""));
}

TEST(EditDraftTest, OnlyDraftsOfGoneConsolesOfTheSameAdministratorAreOfferedAndEachOnlyOnce) {
    TemporaryFolder state;
    const CDraftFolder folder(state.Path(), Zavu());
    // Another administrator of the same site, and the same one of another site: folders of
    // their own, never offered here.
    CDraftFolder::Owner other = Zavu();
    other.operator_name = u"小雨";
    const CDraftFolder theirs(state.Path(), other);
    CDraftFolder::Owner elsewhere = Zavu();
    elsewhere.site = u"测试副本";
    EXPECT_NE(theirs.Path(), folder.Path());
    EXPECT_NE(CDraftFolder(state.Path(), elsewhere).Path(), folder.Path());

    CEditDraft draft = Sample(folder);
    // A console that is gone (a process number with another start), and this one, still running.
    const std::filesystem::path gone = folder.Path() / "1-1-1.draft";
    ASSERT_TRUE(CDraftFolder::WriteFile(gone, draft.Format()));
    const std::filesystem::path running = folder.NewFile();
    draft.saved_at = u"2027-01-03 09:00:00";
    ASSERT_TRUE(CDraftFolder::WriteFile(running, draft.Format()));
    // Damaged; of another owner in this folder; a temporary file a gone console left.
    WriteText(folder.Path() / "1-1-2.draft", "item\ttext\tcut sh");
    ASSERT_TRUE(CDraftFolder::WriteFile(folder.Path() / "1-1-3.draft", Sample(theirs).Format()));
    WriteText(folder.Path() / "1-1-4.draft.Ab12Cd", "half");

    struct stat info {};
    ASSERT_EQ(::stat(gone.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    for (std::filesystem::path up = folder.Path(); up != state.Path(); up = up.parent_path()) {
        ASSERT_EQ(::stat(up.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << up;
    }

    const std::vector<CDraftFolder::LeftBehind> left = folder.LeftBehindDrafts();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].file, gone);
    EXPECT_EQ(left[0].draft.changed.at(u"content"), kOdd);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "1-1-4.draft.Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "1-1-2.draft"));

    // Taken by this console: under a name of its own, and no longer to be taken by another.
    const std::optional<std::filesystem::path> mine = folder.Claim(gone);
    ASSERT_TRUE(mine);
    EXPECT_NE(*mine, gone);
    EXPECT_FALSE(folder.Claim(gone));
    EXPECT_TRUE(folder.LeftBehindDrafts().empty());
    EXPECT_EQ(folder.Claim(*mine), mine);
}

TEST(EditDraftTest, TheWriterKeepsTheOrderOfEachFilesRequests) {
    TemporaryFolder state;
    const CDraftFolder folder(state.Path(), Zavu());
    const std::filesystem::path file = folder.NewFile();
    for (int i = 0; i < 50; ++i) {
        CDraftWriter::Write(file, "text " + std::to_string(i));
    }
    CDraftWriter::WaitUntilIdle();
    EXPECT_EQ(TestDatabase::ReadFile(file), "text 49");
    CDraftWriter::Write(file, "again");
    CDraftWriter::Remove(file);
    CDraftWriter::WaitUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(file));
    // Nothing but the drafts' own files is left in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

}  // namespace
