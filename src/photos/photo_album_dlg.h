#pragma once

#include <QImage>
#include <QPersistentModelIndex>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "shell/record_editor.h"

class CPhotoDownloads;
class CPhotoListBox;
class CPhotoRecord;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Dialog 235 "照片专辑信息": one photo album of a category, with its photo list (file names and
// thumbnails of the photos on the site). Adding photos records the names of local picture files;
// the files themselves are put onto the site by other means.
//
// The dialog opens at once with the album's list; its photos are fetched from the site meanwhile,
// all at once, and each thumbnail appears as its photo arrives. A progress line counts the photos
// finished, and its button stops the rest. The list and its order are those of the stored names,
// whatever order the photos arrive in. Closing the dialog stops the transfers still running.
class CPhotoAlbumDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kParentId = 1112;
    static constexpr int kNameId = 1002;
    static constexpr int kPathId = 1115;
    static constexpr int kCountId = 1085;
    static constexpr int kCopyrightId = 1114;
    static constexpr int kPhotosId = 1117;
    static constexpr int kAddId = 1005;
    static constexpr int kRemoveId = 1007;
    static constexpr int kBatchId = 1075;
    static constexpr int kProgressId = 1118;
    static constexpr int kStopId = 1119;

    // Lets the operator choose picture files: the full paths in the order chosen, or nothing when
    // cancelled. filters are the entries of the file-type list.
    using FileDialog = std::function<QStringList(QWidget* parent, const QStringList& filters)>;

    // album_id 0 edits a new album in the category parent_id.
    CPhotoAlbumDlg(int album_id, int parent_id, QWidget* owner = nullptr);
    ~CPhotoAlbumDlg() override;

    // The stored album's id after a successful save.
    int AlbumId() const { return static_cast<int>(Key()); }
    int ParentId() const { return parent_id_; }
    CPhotoListBox* Photos() const { return photos_; }
    // Replaces the file-open dialog (the standard one runs otherwise).
    void SetFileDialog(FileDialog dialog);

    // Fills the photo list from the album's stored names and starts fetching their photos from
    // the site; it returns at once.
    void LoadAlbumPhotos(const CPhotoRecord& album, std::u16string_view category_path);
    // True while photos of the album are still on their way.
    bool IsLoadingPhotos() const;
    // Button 1119: stops fetching; the photos not arrived yet are marked as not downloaded.
    void StopLoadingPhotos();
    // Button 1005: appends the names of the picture files the operator chooses; a name that the
    // stored list cannot hold is left out, with a message.
    void AddLocalPhotos();
    // Button 1007: removes the selected name.
    void RemoveSelectedPhoto();
    // What the album stores in filename.
    std::u16string JoinPhotoNames() const;
    // Writes the number of names into the count field.
    void UpdatePhotoCount();

    // Closing, whichever way, stops the transfers still running.
    void done(int result) override;

  private:
    void AddPhoto(const QString& name, const QString& note, std::u16string_view picture_file);
    void OnPhotoArrived(int index, bool downloaded, const QImage& thumbnail);
    void ShowProgress();

    void PrepareNew(CRecord& row) override;
    void BindControls(QLineEdit* parent, QLineEdit* name, QLineEdit* path, QLineEdit* count,
                      QPlainTextEdit* copyright);

    int parent_id_;
    // The names of the list as it was filled from the stored row.
    std::vector<std::u16string> shown_names_;
    CPhotoListBox* photos_;
    FileDialog file_dialog_;
    QLabel* progress_;
    QPushButton* stop_;
    std::unique_ptr<CPhotoDownloads> downloads_;
    // The line of each photo on its way, by its place in the download list (invalid once the
    // line is removed), and whether its photo is still awaited.
    std::vector<QPersistentModelIndex> arriving_;
    std::vector<bool> awaited_;
};
