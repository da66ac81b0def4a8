#pragma once

#include <QImage>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "shell/record_editor.h"
#include "site/picture_changes.h"
#include "site/picture_upload.h"
#include "site/upload_place.h"

class CFolderField;
class CPhotoDownloads;
class CPhotoUploads;
class CPhotoListBox;
class CPhotoRecord;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Dialog 235 "照片专辑信息": one photo album of a category, with its photo list (file names and
// thumbnails of the photos on the site). Adding photos records the names of local picture files.
//
// When the deployment names the site's upload place (CUploadPlace) and the operator holds the
// photo right, the local files are put onto the site: at save, after the album row is stored
// (so a failed upload never loses the names), or at once for the selected lines with button 1120
// (a line without a local file, one that the site could not give, asks for its file first). Each
// photo's line tells what became of it, with the cause of a failure; the site's different files of
// the same names are overwritten only when the operator says so, in one question for all of them;
// each uploaded photo is then fetched from the site for its thumbnail. A picture is prepared for
// the site before it goes up (CPicturePreparer: upright, capped, no private metadata; the local
// file is never changed), and its line says what was done. A save whose uploads all
// went through closes the editor; otherwise it stays open on the saved album, and a new save
// or button 1120 tries again only what failed.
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
    static constexpr int kUploadId = 1120;
    // The local picture file of a line added from one (empty for a stored name).
    static constexpr int kLocalFileRole = Qt::UserRole + 3;
    // True once the line's file is on the site (uploaded, or found there the same).
    static constexpr int kOnSiteRole = Qt::UserRole + 4;
    // What was done to the picture before it went up ("旋转，缩小 …"), empty for nothing.
    static constexpr int kChangesRole = Qt::UserRole + 5;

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
    // It also stops uploading: a photo being sent leaves nothing under its name on the site.
    void StopLoadingPhotos();
    // Button 1120: puts the local files of the selected lines onto the site now.
    void UploadSelectedPhotos();
    // True while photos go to the site, or are fetched back from it after their upload.
    bool IsUploadingPhotos() const;
    // True when the deployment names an upload place and the operator may use it.
    bool CanUploadPhotos() const;
    // Button 1005: appends the names of the picture files the operator chooses; a name that the
    // stored list cannot hold is left out, with a message.
    void AddLocalPhotos();
    // Appends the picture files as AddLocalPhotos does with those chosen.
    void AddPhotoFiles(const QStringList& files);
    // Files and folders dropped on the photo list: each picture file is added as if chosen, a
    // folder's pictures in name order (numbers by value, as file managers sort); everything
    // else is left out and named in one message. Nothing is added while photos go up.
    void AddDroppedPhotos(const QList<QUrl>& urls);
    // Button 1007: removes the selected name.
    void RemoveSelectedPhoto();
    // What the album stores in filename.
    std::u16string JoinPhotoNames() const;
    // Writes the number of names into the count field.
    void UpdatePhotoCount();

    // Closing, whichever way, stops the transfers still running. A save with local files not yet
    // on the site uploads them before the editor closes.
    void done(int result) override;
    // After a save whose uploads did not all go through, closing keeps the saved album (the view
    // shows it as saved).
    void reject() override;

  private:
    void AddPhoto(const QString& name, const QString& note, std::u16string_view picture_file);
    void OnPhotoArrived(int index, bool downloaded, const QImage& thumbnail);
    void ShowProgress();
    // Stops every transfer and closes; an album stored by a save closes as saved.
    void Close(int result);
    // Uploads the local files of the lines; overwrite replaces different files of the same names.
    void StartUpload(const std::vector<int>& rows, bool overwrite);
    void OnPhotoUploaded(int index, const CPictureUpload::Result& result,
                         const CPictureChanges& changes);
    // The final note of an uploaded line, followed by what was done to its picture.
    QString WithChanges(int row, const QString& note) const;
    void OnUploadsFinished();
    void OnSitePhotoArrived(int index, bool downloaded, const QImage& thumbnail);
    // The uploads are over: buttons back, and a save closes when everything went through.
    void EndUpload();
    void SetUploadBusy(bool busy);
    std::vector<int> RowsToUpload() const;
    QString FailureText(const CPictureUpload::Result& result) const;
    std::u16string SiteAddress(const std::u16string& name) const;

    void PrepareNew(CRecord& row) override;
    bool Validate() override;
    void BindControls(QLineEdit* parent, QLineEdit* name, QLineEdit* path, QLineEdit* count,
                      QPlainTextEdit* copyright);

    int parent_id_;
    std::unique_ptr<CFolderField> folder_;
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

    QPushButton* upload_;
    std::optional<CUploadPlace> upload_place_;
    // The folder of the album's category on the site.
    std::u16string category_path_;
    std::unique_ptr<CPhotoUploads> uploads_;
    // The line of each photo being uploaded, by its place in the upload list.
    std::vector<QPersistentModelIndex> sending_;
    // Lines whose site already has a different file of that name, to ask about once.
    std::vector<QPersistentModelIndex> different_;
    // Lines uploaded, to fetch back from the site, and those fetches under way.
    std::vector<QPersistentModelIndex> uploaded_;
    std::unique_ptr<CPhotoDownloads> site_checks_;
    std::vector<QPersistentModelIndex> checking_;
    // Photos that did not reach the site (or could not be fetched back) in this round.
    int upload_failures_ = 0;
    // The album row was stored by a save whose uploads are running or did not all go through.
    bool saved_ = false;
    bool close_after_upload_ = false;
    std::vector<std::pair<QWidget*, bool>> enabled_before_upload_;
};
