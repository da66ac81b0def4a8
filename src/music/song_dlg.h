#pragma once

#include <QDialog>

class CSongRecord;

// The editor of one song, music video or media file, on one of four templates. All four share one
// map from control to column: a control the template lacks is skipped when filling and when
// saving, so the columns it would show keep their stored values.
class CSongDlg : public QDialog {
    Q_OBJECT
  public:
    // Songs of the categories 20-23 and of albums.
    static constexpr int kSongTemplate = 210;
    // Fans' karaoke recordings (category 16).
    static constexpr int kKaraokeTemplate = 213;
    // Music videos (category 15).
    static constexpr int kMusicVideoTemplate = 214;
    // Audio and video files (categories 11 and 10).
    static constexpr int kMediaFileTemplate = 215;

    static constexpr int kSetAsSingleId = 1056;

    // song_id 0 edits a new song; disk_id is the album or category it belongs to unless the
    // template chooses one itself (the media kind of template 215).
    CSongDlg(int template_id, int song_id, int disk_id, QWidget* owner = nullptr);

    // The stored song's id after a successful save.
    int SongId() const { return song_id_; }
    int DiskId() const { return disk_id_; }

    void accept() override;

  private:
    void BuildTemplate(int template_id);
    void FillControls(const CSongRecord& record);
    void CopyControls(CSongRecord& record) const;

    int song_id_;
    int disk_id_;
};
