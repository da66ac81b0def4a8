#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/album_notes.h"

namespace {

using Notes = std::vector<AlbumNote>;

TEST(AlbumNotesTest, PackedNotesAreJoinedByCrLfWithoutOneAtTheEnd) {
    const Notes notes{{u"曲目", u"12"}, {u"备注", u"限量版"}};
    EXPECT_EQ(PackAlbumNotes(notes), u"曲目|12\r\n备注|限量版");
    EXPECT_EQ(UnpackAlbumNotes(PackAlbumNotes(notes)), notes);
    EXPECT_EQ(PackAlbumNotes({}), u"");
    EXPECT_EQ(PackAlbumNotes({{u"", u""}}), u"|");
}

TEST(AlbumNotesTest, ReadingSplitsAtCrLfAndAtTheFirstBar) {
    struct Case {
        std::u16string packed;
        Notes expected;
    };
    const Case cases[] = {
        {u"", {}},
        // Only the first "|" separates: a content keeps its bars.
        {u"链接|a|b", {{u"链接", u"a|b"}}},
        // Empty pieces are dropped.
        {u"\r\n\r\n曲目|12\r\n\r\n", {{u"曲目", u"12"}}},
        // A piece without a bar is all content.
        {u"只有内容", {{u"", u"只有内容"}}},
        // A lone LF or CR does not separate.
        {u"a|1\n2\r3", {{u"a", u"1\n2\r3"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnpackAlbumNotes(c.packed), c.expected);
    }
}

TEST(AlbumNotesTest, NotesThatHoldTheSeparatorsComeBackDifferently) {
    // A bar in the label moves the split.
    EXPECT_EQ(UnpackAlbumNotes(PackAlbumNotes({{u"a|b", u"c"}})), (Notes{{u"a", u"b|c"}}));
    // A line break in a note makes two notes.
    EXPECT_EQ(UnpackAlbumNotes(PackAlbumNotes({{u"备注", u"第一行\r\n第二行"}})),
              (Notes{{u"备注", u"第一行"}, {u"", u"第二行"}}));
}

}  // namespace
