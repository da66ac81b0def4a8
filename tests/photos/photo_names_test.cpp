/*
 * These tests pin down how photo names travel between a stored text list, a site address and a
 * file dialog. A list is one string with "|" between names, so splitting and joining must undo
 * each other for each name the storability check accepts. The same names are then built into an
 * address, which is parsed again to see what the server would be asked for. The filter tests read
 * one "label|patterns" resource string in two ways: as dialog entries, and as the test of whether
 * a file name is a picture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/string_table.h"
#include "data/utf.h"
#include "photos/photo_names.h"
#include "photos/picture_filter.h"
#include "site/site_address.h"

namespace {

using Names = std::vector<std::u16string>;

TEST(PhotoNames, SplitDropsEmptyPiecesAndJoinWritesThemBack) {
    struct Case {
        std::u16string stored;
        Names names;
        std::u16string joined;
    };
    const Case cases[] = {
        {u"a.jpg||b.jpg|", {u"a.jpg", u"b.jpg"}, u"a.jpg|b.jpg"},
        {u"|a.jpg", {u"a.jpg"}, u"a.jpg"},
        {u"only.png", {u"only.png"}, u"only.png"},
        {u"", {}, u""},
        {u"|||", {}, u""},
        {u"照片 1.jpg|照片 2.jpg", {u"照片 1.jpg", u"照片 2.jpg"}, u"照片 1.jpg|照片 2.jpg"},
    };
    for (const Case& c : cases) {
        // Each UTF-16 unit is narrowed to a char here, so Chinese names come out garbled in the
        // trace; it only labels a failure.
        SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
        EXPECT_EQ(SplitPhotoNames(c.stored), c.names);
        // The join starts from the expected names, not the stored text, so stray bars vanish on
        // rewriting: "a.jpg||b.jpg|" becomes "a.jpg|b.jpg".
        EXPECT_EQ(JoinPhotoNames(c.names), c.joined);
    }
    // Names are joined as they are, duplicates included.
    EXPECT_EQ(JoinPhotoNames({u"a.jpg", u"a.jpg"}), u"a.jpg|a.jpg");
}

TEST(PhotoNames, AddressesAndLocalNames) {
    EXPECT_EQ(PhotoAddress(u"www.example.com", u"live", u"2005", u"a.jpg"),
              u"http://www.example.com/photo/images/live/2005/a.jpg");
    // An empty folder keeps its slash, which leaves "//" in the address.
    EXPECT_EQ(PhotoAddress(u"127.0.0.1:8080", u"", u"2005", u"a.jpg"),
              u"http://127.0.0.1:8080/photo/images//2005/a.jpg");
    // A name holding a placeholder is not filled again (and its "%" is escaped).
    EXPECT_EQ(PhotoAddress(u"h", u"c", u"a", u"%s%d.jpg"),
              u"http://h/photo/images/c/a/%25s%25d.jpg");
    // Folders may be nested.
    EXPECT_EQ(PhotoAddress(u"h", u"live/2005", u"春", u"a.jpg"),
              u"http://h/photo/images/live/2005/%E6%98%A5/a.jpg");

    EXPECT_EQ(PhotoNameOfPath(u"/home/zavu/photos/live 1.jpg"), u"live 1.jpg");
    EXPECT_EQ(PhotoNameOfPath(u"plain.gif"), u"plain.gif");
    // Only "/" separates folders; a backslash is part of the name.
    EXPECT_EQ(PhotoNameOfPath(u"/tmp/a\\b.png"), u"a\\b.png");
}

// Names as people give them to files: each either comes back from the stored list and reaches
// the site's server as itself, or is one the list cannot hold.
TEST(PhotoNames, NamesPeopleUseSurviveTheStoredListAndTheAddress) {
    struct Case {
        std::u16string name;
        bool storable;
        std::string path;  // what the server is asked for
    };
    const Case cases[] = {
        {u"演唱会.jpg", true, "/photo/images/live/2005/%E6%BC%94%E5%94%B1%E4%BC%9A.jpg"},
        {u" my photo 1.jpg", true, "/photo/images/live/2005/%20my%20photo%201.jpg"},
        {u"#1.jpg", true, "/photo/images/live/2005/%231.jpg"},
        {u"#", true, "/photo/images/live/2005/%23"},
        {u"why?.jpg", true, "/photo/images/live/2005/why%3F.jpg"},
        {u"100%.jpg", true, "/photo/images/live/2005/100%25.jpg"},
        {u"%20.jpg", true, "/photo/images/live/2005/%2520.jpg"},
        {u"R&B.jpg", true, "/photo/images/live/2005/R&B.jpg"},
        {u"1+1=2.jpg", true, "/photo/images/live/2005/1+1=2.jpg"},
        {u"\"双引号\" 'single'.jpg", true,
         "/photo/images/live/2005/%22%E5%8F%8C%E5%BC%95%E5%8F%B7%22%20'single'.jpg"},
        {u"😀.png", true, "/photo/images/live/2005/%F0%9F%98%80.png"},
        {u"trailing.", true, "/photo/images/live/2005/trailing."},
        {u"a|b.jpg", false, ""},
        {u"|", false, ""},
        {u"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.name));
        // Neighbours on both sides expose a name that splits or vanishes: "a|b.jpg" yields four
        // pieces, while "" and "|" yield two.
        const Names names{u"first.jpg", c.name, u"last.jpg"};
        const bool comes_back = SplitPhotoNames(JoinPhotoNames(names)) == names;
        EXPECT_EQ(comes_back, c.storable);
        // The predicate must agree with the real round trip above.
        EXPECT_EQ(IsStorablePhotoName(c.name), c.storable);
        if (!c.storable) {
            continue;
        }
        const auto address =
            CSiteAddress::Split(PhotoAddress(u"127.0.0.1:8080", u"live", u"2005", c.name));
        // The address is dereferenced next, so a failed parse ends the whole test here.
        ASSERT_TRUE(address.has_value());
        // Escaping "%" itself lets one decoding restore the name: "%20.jpg" is sent as
        // "%2520.jpg". A bare "#" or "?" would end the path early.
        EXPECT_EQ(ToUtf8(address->Path()), c.path);
        EXPECT_EQ(address->TransferUrl(), "http://127.0.0.1:8080" + c.path);
    }
}

TEST(PictureFilter, TheResourceFilterBecomesFileDialogEntries) {
    EXPECT_EQ(FileDialogFilters(CStringTable::Get(192)),
              (Names{u"所有图片文件 (*.bmp *.jpg *.jpeg *.gif *.png)", u"位图文件 (*.bmp)",
                     u"JPEG 图片 (*.jpg *.jpeg)", u"GIF 图片 (*.gif)", u"所有文件 (*)"}));
    EXPECT_EQ(FileDialogFilters(u"Text|*.txt|"), Names{u"Text (*.txt)"});
    // An empty label ends the list, so whatever follows "||" is dropped.
    EXPECT_EQ(FileDialogFilters(u"Text|*.txt||Ignored|*.x"), Names{u"Text (*.txt)"});
    EXPECT_EQ(FileDialogFilters(u""), Names{});
    // A label with empty patterns gives no entry.
    EXPECT_EQ(FileDialogFilters(u"No patterns||"), Names{});
}

TEST(PictureFilter, PictureNamesAreThoseOfTheFirstEntryInAnyCase) {
    const std::u16string filter = CStringTable::Get(192);
    for (const std::u16string_view name :
         {u"a.jpg", u"IMG_0001.JPG", u"照片.Jpeg", u"x.png", u"y.gif", u"z.bmp", u".jpg"}) {
        EXPECT_TRUE(IsPictureFileName(filter, name)) << ToUtf8(name);
    }
    for (const std::u16string_view name :
         {u"notes.txt", u"jpg", u"a.jpg.txt", u"a.tiff", u"", u"a.jpgx", u"README"}) {
        // Only a whole final extension counts: "jpg" has no dot, "a.jpg.txt" ends in another one,
        // and "a.jpgx" merely begins like a match.
        EXPECT_FALSE(IsPictureFileName(filter, name)) << ToUtf8(name);
    }
    // "*.*" of the last entry does not make every file a picture.
    EXPECT_FALSE(IsPictureFileName(u"All|*.*|", u"a.txt"));
}

}  // namespace
