#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>

class CPhotoListBox;
class CPhotoRecord;

// Dialog 235 "照片专辑信息": one photo album of a category, with its photo list (file names and
// thumbnails of the photos on the site). Adding photos records the names of local picture files;
// the files themselves are put onto the site by other means.
class CPhotoAlbumDlg : public QDialog {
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

    // Lets the operator choose picture files: the full paths in the order chosen, or nothing when
    // cancelled. filters are the entries of the file-type list.
    using FileDialog = std::function<QStringList(QWidget* parent, const QStringList& filters)>;

    // album_id 0 edits a new album in the category parent_id.
    CPhotoAlbumDlg(int album_id, int parent_id, QWidget* owner = nullptr);

    // The stored album's id after a successful save.
    int AlbumId() const { return album_id_; }
    int ParentId() const { return parent_id_; }
    CPhotoListBox* Photos() const { return photos_; }
    // Replaces the file-open dialog (the standard one runs otherwise).
    void SetFileDialog(FileDialog dialog);

    // Fills the photo list from the album's stored names, fetching each photo from the site.
    void LoadAlbumPhotos(const CPhotoRecord& album, std::u16string_view category_path);
    // Button 1005: appends the names of the picture files the operator chooses; a name that the
    // stored list cannot hold is left out, with a message.
    void AddLocalPhotos();
    // Button 1007: removes the selected name.
    void RemoveSelectedPhoto();
    // What the album stores in filename.
    std::u16string JoinPhotoNames() const;
    // Writes the number of names into the count field.
    void UpdatePhotoCount();

    void accept() override;

  private:
    void AddPhoto(const QString& name, const QString& note, std::u16string_view picture_file);

    int album_id_;
    int parent_id_;
    CPhotoListBox* photos_;
    FileDialog file_dialog_;
};
