#pragma once

#include <QItemSelection>

#include "shell/manage_view.h"

class QComboBox;
class QLabel;

// Dialog 249 "专辑管理": the enabled albums on the left, filtered by album kind, with a count line;
// the songs of the album selected last on the right. The album list is the view's main list; the
// song list has its own rows and editor.
class CAlbumView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32796;
    static constexpr int kKindId = 1078;
    static constexpr int kCountId = 1085;
    static constexpr int kAlbumListId = 1045;
    static constexpr int kSongListId = 1046;
    static constexpr int kNewSongId = 1042;
    static constexpr int kEditSongId = 1044;
    static constexpr int kDeleteSongId = 1043;

    explicit CAlbumView(QWidget* parent = nullptr);
    ~CAlbumView() override;

    CReportList* Songs() const { return songs_; }

    // Lists the enabled albums of one kind (0: all) and counts them; the song list empties.
    void LoadAlbums(int kind);
    void LoadAlbumSongs(int album_id);
    // Deletes the selected album after the question; an album that still holds songs is refused.
    void DeleteAlbum();

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    std::vector<std::u16string> TablesShown() const override;
    bool RunEditor(std::int64_t& id) override;

  private:
    int SelectedAlbum() const;
    bool RunSongEditor(std::int64_t& id);
    void AlbumsSelected(const QItemSelection& selected);

    // The kind the next load lists; a refresh lists all kinds whatever the filter shows.
    int kind_to_load_ = 0;
    QComboBox* kinds_ = nullptr;
    QLabel* count_ = nullptr;
    CReportList* songs_ = nullptr;
    std::unique_ptr<CRowActions> song_rows_;
};
