#pragma once

#include <functional>

#include <string>
#include <string_view>
#include <vector>

#include "data/record.h"
#include "data/record_list.h"

// One row of the site's "songs" table: a song, music video or media file, attached through
// "diskid" to an album or to a song-category row of "disks". Every select joins the two tables,
// so a song is visible only while its disks row exists; the join also brings the read-only
// "diskname". The access counters belong to the site: they are written back as loaded.
class CSongRecord : public CRecord {
  public:
    explicit CSongRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    // The album's name comes from the albums' table.
    bool StoredDiffersFromWritten() const override { return true; }
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view text) { SetString(u"name", text); }
    std::u16string Singer() const { return GetString(u"singer"); }
    void SetSinger(std::u16string_view text) { SetString(u"singer", text); }
    std::u16string Composer() const { return GetString(u"composer"); }
    void SetComposer(std::u16string_view text) { SetString(u"composer", text); }
    std::u16string Lyricist() const { return GetString(u"lyricist"); }
    void SetLyricist(std::u16string_view text) { SetString(u"lyricist", text); }
    std::u16string Arranger() const { return GetString(u"arranger"); }
    void SetArranger(std::u16string_view text) { SetString(u"arranger", text); }
    std::u16string Lyric() const { return GetString(u"lyric"); }
    void SetLyric(std::u16string_view text) { SetString(u"lyric", text); }
    std::u16string SongUrl() const { return GetString(u"songurl"); }
    void SetSongUrl(std::u16string_view text) { SetString(u"songurl", text); }
    std::u16string SongSize() const { return GetString(u"songsize"); }
    void SetSongSize(std::u16string_view text) { SetString(u"songsize", text); }
    std::u16string PublishTime() const { return GetString(u"publishtime"); }
    void SetPublishTime(std::u16string_view text) { SetString(u"publishtime", text); }
    std::u16string Reserve() const { return GetString(u"reserve"); }
    void SetReserve(std::u16string_view text) { SetString(u"reserve", text); }
    // The name of the song's disks row; filled by the select, never written.
    std::u16string DiskName() const { return GetString(u"diskname"); }
};

// The song select, narrowed to one disk when the id is not 0.
std::u16string SongsOfDiskSql(int disk_id);
// The song select, narrowed to the given disks (in the order given) when there is at least one.
std::u16string SongsOfDisksSql(const std::vector<int>& disk_ids);

// Append the songs of those statements in the server's order; false when the query failed.
bool LoadSongsOfDisk(int disk_id, CRecordList<CSongRecord>& list);
bool LoadSongsOfDisks(const std::vector<int>& disk_ids, CRecordList<CSongRecord>& list);
// The select of the songs of the listed albums (of one album: that album's select).
std::u16string SongListSql(const std::vector<int>& disk_ids);

// Counts the songs stored under a disk, listed or not; false when the count could not be read.
bool CountSongsOfDisk(int disk_id, int& count);
