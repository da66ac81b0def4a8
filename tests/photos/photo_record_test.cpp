/*
 * Runs photo records against a test database: their texts through insert, update and delete, then
 * the queries that read one level of the category tree. A row names its parent in pid, with 0 for
 * the top level, and its type tells categories from albums. Add returns the id of the new row for
 * use as the pid of later rows, so parents have to be inserted before their children.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "photos/photo_record.h"
#include "support/test_database.h"

namespace {

class PhotoRecordTest : public DatabaseTest {
  protected:
    static CDbConnection& Db() { return CDbSession::Current(); }

    // The id is read straight after the insert because it belongs to the latest one. A failed
    // insert is recorded with EXPECT_TRUE, since ASSERT_TRUE cannot be used in a function that
    // returns a value.
    static int Add(int pid, std::u16string_view type, const std::u16string& name) {
        CPhotoRecord node;
        node.SetInt(u"pid", pid);
        node.SetType(type);
        node.SetName(name);
        EXPECT_TRUE(Db().InsertRecord(node));
        return Db().InsertId();
    }

    // Keeps the order of the list, so comparing the result also checks the sorting.
    static std::vector<std::u16string> Names(const CRecordList<CPhotoRecord>& list) {
        std::vector<std::u16string> names;
        for (const CPhotoRecord& record : list) {
            names.push_back(record.Name());
        }
        return names;
    }
};

TEST_F(PhotoRecordTest, EveryTextSurvivesInsertAndUpdate) {
    // A raw quote would end an SQL text literal, the backslash may start an escape in one, and the
    // space at the end is easily trimmed where the text ends with it.
    const std::u16string tricky = u"O'Neil\\x ";
    CPhotoRecord album;
    album.SetInt(u"pid", 4);
    album.SetType(CPhotoRecord::kAlbumType);
    album.SetInt(u"childcount", 2);
    album.SetName(tricky + u"name");
    album.SetFilePath(tricky + u"path");
    album.SetFileName(u"a'1.jpg|b\\2.jpg");
    album.SetCopyright(tricky + u"©");
    album.SetDate(tricky + u"2008");
    ASSERT_TRUE(Db().InsertRecord(album));
    const int id = Db().InsertId();
    ASSERT_GT(id, 0);

    CPhotoRecord loaded(id);
    ASSERT_TRUE(Db().LoadRecord(loaded));
    // Number columns are compared as text too, so one loop covers both kinds.
    for (const char16_t* column : {u"pid", u"type", u"childcount", u"name", u"filepath",
                                   u"filename", u"copyright", u"date"}) {
        EXPECT_EQ(loaded.GetString(column), album.GetString(column)) << ToUtf8(column);
    }

    loaded.SetInt(u"pid", 5);
    loaded.SetInt(u"childcount", 3);
    loaded.SetName(loaded.Name() + u"'");
    loaded.SetFileName(loaded.FileName() + u"|c.jpg");
    // Written without escaping, a lone backslash could swallow the closing quote of its literal.
    loaded.SetDate(u"\\");
    ASSERT_TRUE(Db().UpdateRecord(loaded));
    CPhotoRecord updated(id);
    ASSERT_TRUE(Db().LoadRecord(updated));
    EXPECT_EQ(updated.Columns(), loaded.Columns());

    ASSERT_TRUE(Db().DeleteRecord(CPhotoRecord(id)));
    CPhotoRecord deleted(id);
    EXPECT_FALSE(Db().LoadRecord(deleted));
}

TEST_F(PhotoRecordTest, LevelsHoldOnlyCategoriesAndAlbumsOnlyAlbumsOfOneCategory) {
    const int concert = Add(0, CPhotoRecord::kCategoryType, u"concert");
    const int portrait = Add(0, CPhotoRecord::kCategoryType, u"portrait");
    const int beijing = Add(concert, CPhotoRecord::kCategoryType, u"beijing");
    Add(concert, CPhotoRecord::kAlbumType, u"rehearsal");
    const int magazine = Add(portrait, CPhotoRecord::kCategoryType, u"magazine");
    Add(concert, CPhotoRecord::kAlbumType, u"show");
    Add(beijing, CPhotoRecord::kAlbumType, u"backstage");
    Add(0, CPhotoRecord::kAlbumType, u"top-level album");

    struct Case {
        std::vector<int> parents;
        std::vector<std::u16string> expected;
    };
    // An empty parent list means the top level, just like a list holding 0. "top-level album" has
    // pid 0 as well but is left out for its type, and beijing gives nothing because it holds just
    // an album.
    const Case cases[] = {
        {{}, {u"concert", u"portrait"}},
        {{0}, {u"concert", u"portrait"}},
        // Ordered by parent, then id, whatever the order of the parent list.
        {{portrait, concert}, {u"beijing", u"magazine"}},
        {{beijing, magazine}, {}},
    };
    for (const Case& c : cases) {
        CRecordList<CPhotoRecord> list;
        ASSERT_TRUE(LoadCategoryLevel(c.parents, list));
        EXPECT_EQ(Names(list), c.expected);
    }

    CRecordList<CPhotoRecord> albums;
    // Direct children only: "backstage" lies one level deeper, under beijing, and does not appear.
    ASSERT_TRUE(LoadAlbums(concert, albums));
    EXPECT_EQ(Names(albums), (std::vector<std::u16string>{u"rehearsal", u"show"}));
    // Emptied so that the second load is judged by its own result.
    albums.clear();
    ASSERT_TRUE(LoadAlbums(portrait, albums));
    EXPECT_TRUE(albums.empty());
}

}  // namespace
