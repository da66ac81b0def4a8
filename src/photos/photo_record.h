#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/record.h"
#include "data/record_list.h"

// One row of the site's "photo" table: a gallery category (type "1") or an album (type "2").
class CPhotoRecord : public CRecord {
  public:
    static constexpr std::u16string_view kCategoryType = u"1";
    static constexpr std::u16string_view kAlbumType = u"2";

    explicit CPhotoRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    std::u16string Type() const { return GetString(u"type"); }
    void SetType(std::u16string_view text) { SetString(u"type", text); }
    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view text) { SetString(u"name", text); }
    std::u16string FilePath() const { return GetString(u"filepath"); }
    void SetFilePath(std::u16string_view text) { SetString(u"filepath", text); }
    std::u16string FileName() const { return GetString(u"filename"); }
    void SetFileName(std::u16string_view text) { SetString(u"filename", text); }
    std::u16string Copyright() const { return GetString(u"copyright"); }
    void SetCopyright(std::u16string_view text) { SetString(u"copyright", text); }
    std::u16string Date() const { return GetString(u"date"); }
    void SetDate(std::u16string_view text) { SetString(u"date", text); }
};

// The categories whose parent is one of the given ids (the top level for an empty list), ordered
// by parent, then id; appended.
bool LoadCategoryLevel(const std::vector<int>& parent_ids, CRecordList<CPhotoRecord>& list);

// The albums of one category in id order; appended.
bool LoadAlbums(int category_id, CRecordList<CPhotoRecord>& list);
// The select of those albums.
std::u16string AlbumsSql(int category_id);

// What a category holds: its sub-categories and its albums, as stored now.
struct CategoryContents {
    int categories = 0;
    int albums = 0;
};
// Counts the rows whose parent is the category; false when they could not be read.
bool CountCategoryContents(int category_id, CategoryContents& contents);
