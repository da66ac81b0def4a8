#pragma once

#include <functional>

#include <string>
#include <string_view>

#include "data/record.h"
#include "data/record_list.h"

// One row of the site's "disks" table: an album, or one of the fixed rows that stand for a song
// category (see music_codes.h). "language" holds a language or album-kind code of LanguageList;
// "description" holds the album notes packed as album_notes.h describes; an album whose "enable"
// is 0 is kept but not listed.
class CDiskRecord : public CRecord {
  public:
    explicit CDiskRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view text) { SetString(u"name", text); }
    std::u16string Sn() const { return GetString(u"sn"); }
    void SetSn(std::u16string_view text) { SetString(u"sn", text); }
    std::u16string PublishTime() const { return GetString(u"publishtime"); }
    void SetPublishTime(std::u16string_view text) { SetString(u"publishtime", text); }
    std::u16string CoverUrl() const { return GetString(u"coverurl"); }
    void SetCoverUrl(std::u16string_view text) { SetString(u"coverurl", text); }
    std::u16string Writing() const { return GetString(u"writing"); }
    void SetWriting(std::u16string_view text) { SetString(u"writing", text); }
    std::u16string Description() const { return GetString(u"description"); }
    void SetDescription(std::u16string_view text) { SetString(u"description", text); }
};

// The select of the enabled albums, narrowed to one language or album kind when the low byte of
// the code is not 0.
std::u16string DisksSql(int language);
// Appends the enabled albums of DisksSql in the server's order; false when the query failed.
bool LoadDisks(int language, CRecordList<CDiskRecord>& list);
