#pragma once

#include <QDialog>

class CReportList;

// Dialog 209 "专辑信息": one album. Its notes ("其他说明") are lines of the note list, edited one
// by one in CAlbumNoteDlg and stored packed in the album's description when the album is saved.
class CAlbumDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kNameId = 1002;
    static constexpr int kSnId = 1054;
    static constexpr int kLanguageId = 1078;
    static constexpr int kPublishTimeId = 1053;
    static constexpr int kCoverId = 1051;
    static constexpr int kWritingId = 1050;
    static constexpr int kNotesId = 1049;

    // album_id 0 edits a new album.
    explicit CAlbumDlg(int album_id, QWidget* owner = nullptr);

    // The stored album's id after a successful save.
    int AlbumId() const { return album_id_; }
    CReportList* Notes() const { return notes_; }

    void accept() override;

  private:
    void Load();
    void AddNote();
    void EditNote();
    void DeleteNote();

    int album_id_;
    CReportList* notes_;
};
