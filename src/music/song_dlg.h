#pragma once

#include "shell/record_editor.h"

// The editor of one song, music video or media file, on one of four templates. All four share one
// map from control to column: a control the template lacks is skipped when filling and when
// saving, so the columns it would show keep their stored values. A song is read through its
// disks row: one whose album or category is gone cannot be read and is not offered for saving.
class CSongDlg : public CRecordEditor {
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
    // template chooses one itself (the media kind of template 215, which a new file starts with
    // preselected: the context's kind when it is one, else the first of the list).
    CSongDlg(int template_id, int song_id, int disk_id, QWidget* owner = nullptr);

    // The caption naming the kind of song edited: the menu's words for a song-category command
    // (the album songs' caption when the menu has no such command), and the album songs' caption.
    static QString KindCaption(int command);
    static QString AlbumSongCaption();

    // The stored song's id after a successful save.
    int SongId() const { return static_cast<int>(Key()); }
    // The disk the song belongs to: the stored one for a song read at opening, and after a save
    // the one it was saved with.
    int DiskId() const { return disk_id_; }

  private:
    void BuildTemplate(int template_id);
    void BindControls();
    void PrepareNew(CRecord& row) override;
    void Complete(CRecord& row, bool is_new) override;

    int disk_id_;
};
