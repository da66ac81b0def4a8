#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/utf.h"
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

TEST(AlbumNotesTest, ANoteWithoutALabelIsWrittenAsTheSiteWritesIt) {
    struct Case {
        Notes notes;
        std::u16string packed;
    };
    const Case cases[] = {
        // A line without a bar stays without one.
        {{{u"曲目", u"12"}, {u"", u"无分隔的一行"}}, u"曲目|12\r\n无分隔的一行"},
        // A content with a bar of its own needs the leading one to read back the same.
        {{{u"", u"a|b"}}, u"|a|b"},
        // An empty note needs it too, or it would be an empty piece, which reading drops.
        {{{u"", u""}, {u"", u"x"}}, u"|\r\nx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackAlbumNotes(c.notes), c.packed);
        EXPECT_EQ(UnpackAlbumNotes(c.packed), c.notes);
    }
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

// Texts as people write them, as label and as content: a note either comes back unchanged among
// others, or has a fault that the note editor refuses.
TEST(AlbumNotesTest, NotesComeBackUnchangedUnlessTheyHaveAFault) {
    using Fault = AlbumNoteFault;
    struct Case {
        AlbumNote note;
        Fault fault;
    };
    const Case cases[] = {
        {{u"曲目", u"12"}, Fault::kNone},
        {{u"发行 地区", u"香港 & 台湾"}, Fault::kNone},
        {{u"#1", u"第 #1 名?"}, Fault::kNone},
        {{u"100%", u"a+b=c"}, Fault::kNone},
        {{u"\"引号\" 'x'", u"\"引号\" 'x'"}, Fault::kNone},
        {{u"😀", u"🎵 trailing."}, Fault::kNone},
        {{u"", u""}, Fault::kNone},
        {{u"链接", u"a|b|"}, Fault::kNone},
        {{u"", u"|开头"}, Fault::kNone},
        {{u"a|b", u"c"}, Fault::kSeparatorInLabel},
        {{u"|", u""}, Fault::kSeparatorInLabel},
        {{u"a|b", u"1\r\n2"}, Fault::kSeparatorInLabel},
        {{u"备注", u"第一行\r\n第二行"}, Fault::kLineBreak},
        {{u"备\r\n注", u"x"}, Fault::kLineBreak},
        {{u"x", u"\r\n"}, Fault::kLineBreak},
        // A lone CR or LF, even beside the CR LF that ends the note, does no harm.
        {{u"a\n", u"\n1\r"}, Fault::kNone},
        {{u"\r", u"\r"}, Fault::kNone},
        {{u"\n", u"\n\r\r"}, Fault::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.note.label) + " / " + ToUtf8(c.note.content));
        EXPECT_EQ(FindAlbumNoteFault(c.note), c.fault);
        const Notes notes{{u"前", u"1\r"}, c.note, {u"\n后", u"2"}};
        EXPECT_EQ(UnpackAlbumNotes(PackAlbumNotes(notes)) == notes, c.fault == Fault::kNone);
    }
}

}  // namespace
