#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/string_table.h"
#include "photos/photo_names.h"
#include "photos/picture_filter.h"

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
        SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
        EXPECT_EQ(SplitPhotoNames(c.stored), c.names);
        EXPECT_EQ(JoinPhotoNames(c.names), c.joined);
    }
    // Names are joined as they are, duplicates included.
    EXPECT_EQ(JoinPhotoNames({u"a.jpg", u"a.jpg"}), u"a.jpg|a.jpg");
}

TEST(PhotoNames, AddressesAndLocalNames) {
    EXPECT_EQ(PhotoAddress(u"www.example.com", u"live", u"2005", u"a.jpg"),
              u"http://www.example.com/photo/images/live/2005/a.jpg");
    EXPECT_EQ(PhotoAddress(u"127.0.0.1:8080", u"", u"2005", u"a.jpg"),
              u"http://127.0.0.1:8080/photo/images//2005/a.jpg");
    // A name holding a placeholder is not filled again.
    EXPECT_EQ(PhotoAddress(u"h", u"c", u"a", u"%s%d.jpg"), u"http://h/photo/images/c/a/%s%d.jpg");

    EXPECT_EQ(PhotoNameOfPath(u"/home/zavu/photos/live 1.jpg"), u"live 1.jpg");
    EXPECT_EQ(PhotoNameOfPath(u"plain.gif"), u"plain.gif");
    EXPECT_EQ(PhotoNameOfPath(u"/tmp/a\\b.png"), u"a\\b.png");
}

TEST(PictureFilter, TheResourceFilterBecomesFileDialogEntries) {
    EXPECT_EQ(FileDialogFilters(CStringTable::Get(192)),
              (Names{u"All Picture Files (*.bmp *.jpg *.jpeg *.gif *.png)", u"Bitmap Files (*.bmp)",
                     u"JPEG (*.jpg *.jpeg)", u"GIF (*.gif)", u"All Files (*)"}));
    EXPECT_EQ(FileDialogFilters(u"Text|*.txt|"), Names{u"Text (*.txt)"});
    EXPECT_EQ(FileDialogFilters(u"Text|*.txt||Ignored|*.x"), Names{u"Text (*.txt)"});
    EXPECT_EQ(FileDialogFilters(u""), Names{});
    EXPECT_EQ(FileDialogFilters(u"No patterns||"), Names{});
}

}  // namespace
