#pragma once

#include <string>

#include "shell/record_editor.h"

class CReportList;

// Dialog 209 "专辑信息": one album. Its notes ("其他说明") are lines of the note list, edited one
// by one in CAlbumNoteDlg and stored packed in the album's description when the album is saved;
// notes left as they were read keep the stored description as it is.
class CAlbumDlg : public CRecordEditor {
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
    int AlbumId() const { return static_cast<int>(Key()); }
    CReportList* Notes() const { return notes_; }

  private:
    void BindNotes();
    // The note lines packed as the description stores them.
    std::u16string PackedNotes() const;
    void AddNote();
    void EditNote();
    void DeleteNote();

    CReportList* notes_;
    std::u16string shown_notes_;
};
