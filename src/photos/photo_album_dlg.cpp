/*
 * Edits one photo album: its fields, its list of photos and the transfer of those photos from and
 * to the site. Filling the list starts a download of the stored photos, whose results find their
 * lines through persistent indexes held in request order. Saving stores the row first, then sends
 * the local files not yet on the site, asks once about files that differ there, fetches the sent
 * ones back and closes only if nothing failed. Notes and item roles carry a line's state between
 * these stages, and the stop button ends whichever stage is running.
 */
#include "photos/photo_album_dlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "admins/admin_records.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/utf.h"
#include "photos/folder_field.h"
#include "photos/parent_category.h"
#include "photos/photo_downloads.h"
#include "photos/photo_list_box.h"
#include "photos/photo_names.h"
#include "photos/photo_record.h"
#include "photos/photo_uploads.h"
#include "photos/picture_filter.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/file_folder.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/unavailable_control.h"
#include "site/site_path_segment.h"
#include "site/site_web_address.h"

namespace {

// These numbers are entries of the string table, so each must keep matching its text there,
// including the number and order of the values filled into it.
constexpr int kSaveFailed = 944;
constexpr int kPictureFilter = 192;
constexpr int kDownloadFailed = 193;
constexpr int kUnstorableNames = 250;
constexpr int kDownloadProgress = 260;
constexpr int kDownloading = 261;
constexpr int kDownloadStopped = 262;
constexpr int kUploadCaption = 4100;
constexpr int kNoUploadPlace = 4101;
constexpr int kUploadProgress = 4102;
constexpr int kUploading = 4103;
constexpr int kFetchingUploaded = 4104;
constexpr int kSameOnSite = 4105;
constexpr int kOverwriteQuestion = 4106;
constexpr int kDifferentKept = 4107;
constexpr int kUploadStopped = 4108;
constexpr int kUploadFailed = 4109;
// The causes of UploadFailure, in its order from kLocalUnreadable.
constexpr int kFirstFailureCause = 4110;
constexpr int kUploadsIncomplete = 4126;
constexpr int kRenameLineQuestion = 4128;
constexpr int kUploadedNotServed = 4129;
constexpr int kOnSite = 4130;
constexpr int kNoPhotoRight = 4131;
constexpr int kStopUploading = 4132;
constexpr int kOutsideUploadRoot = 4133;
// The three labels name the part at fault in the kOutsideUploadRoot message; StartUpload picks one
// of them for a refused photo.
constexpr int kCategoryFolderLabel = 4134;
constexpr int kAlbumFolderLabel = 4135;
constexpr int kPhotoNameLabel = 4136;
// This cause has a number outside the run that starts at kFirstFailureCause, so FailureText picks
// it by name instead of by offset.
constexpr int kNotPreparedCause = 5305;
constexpr int kNoteWithChanges = 5306;
constexpr int kNotPictures = 5307;

// Only 0-9 count. QChar::isDigit would also accept digits of other scripts, whose code order
// across scripts says nothing about their value.
bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The order file managers show names in: runs of digits by their value (p2 before p10), other
// characters without regard to case; names equal so far by their characters.
bool InNameOrder(const QString& left, const QString& right) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (IsAsciiDigit(left[i]) && IsAsciiDigit(right[j])) {
            // Skips leading zeros but keeps the last digit, so "000" yields "0" and "007" yields
            // "7". It leaves the position just behind the run, ready for the next character.
            auto number = [](const QString& text, qsizetype& at) {
                while (at + 1 < text.size() && text[at] == QLatin1Char('0') &&
                       IsAsciiDigit(text[at + 1])) {
                    ++at;
                }
                const qsizetype start = at;
                while (at < text.size() && IsAsciiDigit(text[at])) {
                    ++at;
                }
                return QStringView(text).mid(start, at - start);
            };
            const QStringView a = number(left, i);
            const QStringView b = number(right, j);
            // Without leading zeros the longer run is the larger number: for p2 and p10 the
            // lengths 1 and 2 decide. Runs of equal length compare digit by digit, and as nothing
            // is converted to an integer, a very long run cannot overflow.
            if (a.size() != b.size()) {
                return a.size() < b.size();
            }
            if (const int order = a.compare(b); order != 0) {
                return order < 0;
            }
            continue;
        }
        const char16_t a = left[i].toCaseFolded().unicode();
        const char16_t b = right[j].toCaseFolded().unicode();
        if (a != b) {
            return a < b;
        }
        ++i;
        ++j;
    }
    // One name ran out first and so is the beginning of the other; the shorter one goes first, as
    // "p" before "p1".
    if (i < left.size() || j < right.size()) {
        return i >= left.size();
    }
    // Names that tie above, such as "p01" and "p1" or "P1" and "p1", still need a fixed order. The
    // plain comparison gives one and returns false only for identical names or the reverse order,
    // which std::sort relies on.
    return left < right;
}

// The default behind file_dialog_. It returns an empty list when the operator cancels, which the
// callers take as nothing chosen, and the folder is remembered only after a choice.
QStringList RunStandardFileDialog(QWidget* parent, const QStringList& filters) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    dialog.setSizeGripEnabled(true);
    CFileFolder::Prepare(dialog);
    if (CModalRunner::Run(dialog) != QDialog::Accepted) {
        return {};
    }
    CFileFolder::RememberChoice(dialog);
    return dialog.selectedFiles();
}

}  // namespace

// Album id 0 opens a new album, which takes parent_id as its category; for a stored album the
// row's own pid replaces that value when the controls are filled. The base class gets a factory
// that makes CPhotoRecord rows, which is what allows the static casts to that type further down.
CPhotoAlbumDlg::CPhotoAlbumDlg(int album_id, int parent_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CPhotoRecord>(static_cast<int>(key)); },
          album_id, kSaveFailed, owner),
      parent_id_(parent_id),
      photos_(new CPhotoListBox(this)),
      file_dialog_(RunStandardFileDialog),
      progress_(new QLabel(this)),
      stop_(new QPushButton(QStringLiteral("停止下载"), this)),
      upload_(new QPushButton(ResourceText(kUploadCaption), this)),
      upload_place_(CUploadPlace::FromDeployment()) {
    RememberOpenedWith({static_cast<std::int64_t>(parent_id)});
    setWindowTitle(QStringLiteral("照片专辑信息"));
    auto* parent = new QLineEdit(this);
    parent->setReadOnly(true);
    auto* name = new QLineEdit(this);
    auto* path = new QLineEdit(this);
    auto* count = new QLineEdit(this);
    count->setReadOnly(true);
    auto* copyright = new QPlainTextEdit(this);
    // Tab moves on to the next control instead of putting a tab character into the text.
    copyright->setTabChangesFocus(true);
    copyright->setMaximumHeight(copyright->fontMetrics().height() * 4);
    SetControlId(parent, kParentId);
    SetControlId(name, kNameId);
    SetControlId(path, kPathId);
    SetControlId(count, kCountId);
    SetControlId(copyright, kCopyrightId);
    SetControlId(photos_, kPhotosId);
    photos_->setMinimumSize(360, 220);

    auto* fields = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    fields->addWidget(label("栏目"), 0, 0);
    fields->addWidget(parent, 0, 1, 1, 3);
    QLabel* name_label = label("名称");
    fields->addWidget(name_label, 1, 0);
    fields->addWidget(name, 1, 1, 1, 3);
    QLabel* path_label = label("专辑路径");
    fields->addWidget(path_label, 2, 0);
    fields->addWidget(path, 2, 1);
    fields->addWidget(label("数量"), 2, 2);
    fields->addWidget(count, 2, 3);
    fields->addWidget(label("版权信息"), 3, 0, Qt::AlignTop);
    fields->addWidget(copyright, 3, 1, 1, 3);
    fields->addWidget(photos_, 4, 0, 1, 4);
    auto* photo_buttons = new QHBoxLayout;
    const std::pair<int, const char*> photo_actions[] = {
        {kAddId, "增加"}, {kRemoveId, "删除"}, {kBatchId, "批量生成"}};
    for (const auto& [id, text] : photo_actions) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        SetControlId(button, id);
        photo_buttons->addWidget(button);
    }
    SetControlId(upload_, kUploadId);
    // Buttons in a QDialog are auto-default, so Enter would press this one while it has the focus.
    // Switched off, Enter goes to the save button, the dialog's default.
    upload_->setAutoDefault(false);
    photo_buttons->addWidget(upload_);
    photo_buttons->addStretch();
    fields->addLayout(photo_buttons, 5, 0, 1, 4);
    SetControlId(progress_, kProgressId);
    SetControlId(stop_, kStopId);
    progress_->hide();
    stop_->hide();
    stop_->setAutoDefault(false);
    connect(stop_, &QPushButton::clicked, this, &CPhotoAlbumDlg::StopLoadingPhotos);
    connect(upload_, &QPushButton::clicked, this, &CPhotoAlbumDlg::UploadSelectedPhotos);
    // Without an upload place or the photo right the button stays disabled and its tooltip gives
    // the reason. A missing place is named first, since the right would not help without one.
    if (!CanUploadPhotos()) {
        upload_->setEnabled(false);
        upload_->setToolTip(ResourceText(upload_place_ ? kNoPhotoRight : kNoUploadPlace));
    }
    // Several lines can be selected, and removing and uploading both work on the whole selection.
    photos_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* progress_line = new QHBoxLayout;
    progress_line->addWidget(progress_);
    progress_line->addWidget(stop_);
    progress_line->addStretch();
    fields->addLayout(progress_line, 6, 0, 1, 4);
    connect(FindControl<QPushButton>(this, kAddId), &QPushButton::clicked, this,
            &CPhotoAlbumDlg::AddLocalPhotos);
    connect(FindControl<QPushButton>(this, kRemoveId), &QPushButton::clicked, this,
            &CPhotoAlbumDlg::RemoveSelectedPhoto);
    connect(photos_, &CPhotoListBox::FilesDropped, this, &CPhotoAlbumDlg::AddDroppedPhotos);
    // Batch generation (1075) has no action in this console.
    MarkUnavailable(FindControl(this, kBatchId));

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    // SetUploadBusy finds the save button by this id 1 to disable it during an upload. The cancel
    // button, id 2, is not among those it disables, so the operator can still leave.
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CPhotoAlbumDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"photo", {{kNameId, u"name"}, {kPathId, u"filepath"}});
    // The gallery shows an album by its name.
    Require(name, name_label->text());
    // Its pictures live in that folder: an empty one would put them into the folder above.
    Require(path, path_label->text());
    // Validate uses this object, so it has to exist before the first save.
    folder_ = std::make_unique<CFolderField>(path, path_label->text());
    BindControls(parent, name, path, count, copyright);
    // Opening comes last: the bindings that move values between the row and the controls have to
    // be registered by then.
    Open();
}

// The folder is compared with the value the row was read with, so an old folder that no longer
// meets the rule does not block saving the other fields as long as it is left alone.
bool CPhotoAlbumDlg::Validate() {
    return folder_->Check(this, ToQString(Loaded().GetString(u"filepath")));
}

// A new row needs its type and its category set here, because no control supplies them: the parent
// line is read-only and its binding writes only the photo names.
void CPhotoAlbumDlg::PrepareNew(CRecord& row) {
    static_cast<CPhotoRecord&>(row).SetType(CPhotoRecord::kAlbumType);
    row.SetInt(u"pid", parent_id_);
}

void CPhotoAlbumDlg::BindControls(QLineEdit* parent, QLineEdit* name, QLineEdit* path,
                                  QLineEdit* count, QPlainTextEdit* copyright) {
    BindLine(name, u"name");
    BindLine(path, u"filepath");
    BindText(copyright, u"copyright");
    // The count line is read-only and changes only through UpdatePhotoCount. Opening an album
    // therefore keeps a stored count that disagrees with the list, until a photo is added or
    // removed.
    Bind(std::make_unique<CCustomBinding>(
        [count](const CRecord& row) { count->setText(ToQString(row.GetString(u"childcount"))); },
        [this, count] { return count->text() != ToQString(Loaded().GetString(u"childcount")); },
        [count](CRecord& row) {
            row.SetInt(u"childcount", ParseLeadingInt(ToU16(count->text())));
        }));
    // The parent is shown, never edited here; the photo list comes from the stored names, and the
    // names go back as stored unless the operator added or removed a photo.
    Bind(std::make_unique<CCustomBinding>(
        [this, parent](const CRecord& row) {
            // The category's folder is kept with the parent id, because the download addresses,
            // the upload paths and the addresses for fetching back are all built from it.
            parent_id_ = row.GetInt(u"pid");
            const ParentCategory category = LoadParentCategory(parent_id_);
            parent->setText(ToQString(category.caption));
            category_path_ = category.filepath;
            // A new album has key 0 and no stored photos to fetch.
            if (Key() != 0) {
                LoadAlbumPhotos(static_cast<const CPhotoRecord&>(row), category.filepath);
            }
            // Taken after the list is filled, this is the state that counts as unchanged. Only
            // names are compared, so notes and thumbnails that change while photos load do not
            // make the album look edited.
            shown_names_ = photos_->Names();
        },
        [this] { return photos_->Names() != shown_names_; },
        [this](CRecord& row) { static_cast<CPhotoRecord&>(row).SetFileName(JoinPhotoNames()); }));
}

CPhotoAlbumDlg::~CPhotoAlbumDlg() = default;

// An empty function brings the standard dialog back, so file_dialog_ can be called without a
// check.
void CPhotoAlbumDlg::SetFileDialog(FileDialog dialog) {
    file_dialog_ = dialog ? std::move(dialog) : FileDialog(RunStandardFileDialog);
}

// An empty picture_file gives a line without a thumbnail (image -1) and an empty local file. A
// line with a local file is what RowsToUpload later picks for sending, so the path has to be
// stored on the item itself.
void CPhotoAlbumDlg::AddPhoto(const QString& name, const QString& note,
                              std::u16string_view picture_file) {
    const int image = picture_file.empty() ? -1 : photos_->Thumbnails().AddFromFile(picture_file);
    photos_->AppendEntry(name, note, image);
    photos_->item(photos_->count() - 1)->setData(kLocalFileRole, ToQString(picture_file));
}

// Puts a line into the list for each stored name at once and lets the pictures follow. The
// addresses, arriving_ and awaited_ run in the same order, so the index a finished download
// reports leads to its line.
void CPhotoAlbumDlg::LoadAlbumPhotos(const CPhotoRecord& album, std::u16string_view category_path) {
    // A load still running is ended first; its indexes would otherwise be read against the new
    // arriving_ and mark the wrong lines.
    StopLoadingPhotos();
    const std::u16string& server = CDbSession::ServerName();
    const CSiteWebAddress web_server = CSiteWebAddress::FromDeployment();
    const std::u16string album_path = album.FilePath();
    std::vector<std::u16string> addresses;
    arriving_.clear();
    for (const std::u16string& name : SplitPhotoNames(album.FileName())) {
        addresses.push_back(
            web_server.Rebase(PhotoAddress(server, category_path, album_path, name), server));
        photos_->AppendEntry(ToQString(name), ResourceText(kDownloading), -1);
        // A persistent index follows its line when others are removed and turns invalid when the
        // line itself goes, so photos can be deleted while the rest are still loading. A plain row
        // number would then point to a neighbour.
        arriving_.emplace_back(photos_->model()->index(photos_->count() - 1, 0));
    }
    awaited_.assign(arriving_.size(), true);
    downloads_ = std::make_unique<CPhotoDownloads>(std::move(addresses));
    connect(downloads_.get(), &CPhotoDownloads::PhotoFinished, this,
            &CPhotoAlbumDlg::OnPhotoArrived);
    connect(downloads_.get(), &CPhotoDownloads::AllFinished, this, &CPhotoAlbumDlg::ShowProgress);
    ShowProgress();
}

bool CPhotoAlbumDlg::IsLoadingPhotos() const {
    return downloads_ != nullptr && downloads_->IsRunning();
}

// Ends an upload in any of its stages, then a running download. The note on a line tells how far
// it got: a line still marked as uploading was not sent, while one marked as being fetched is
// already on the site.
void CPhotoAlbumDlg::StopLoadingPhotos() {
    if (IsUploadingPhotos()) {
        if (uploads_ && uploads_->IsRunning()) {
            uploads_->Cancel();
            for (const QPersistentModelIndex& line : sending_) {
                if (line.isValid() && photos_->Note(line.row()) == ResourceText(kUploading)) {
                    photos_->SetEntry(line.row(), ResourceText(kUploadStopped),
                                      photos_->ImageIndex(line.row()));
                    // A stopped photo counts as a failure, so after a save EndUpload leaves the
                    // editor open and reports the number instead of closing.
                    ++upload_failures_;
                }
            }
            // Those already sent are on the site; the fetch that would follow them never starts.
            for (const QPersistentModelIndex& line : uploaded_) {
                if (line.isValid() &&
                    photos_->Note(line.row()) == ResourceText(kFetchingUploaded)) {
                    photos_->SetEntry(line.row(), WithChanges(line.row(), ResourceText(kOnSite)),
                                      photos_->ImageIndex(line.row()));
                }
            }
            // These lines have their final note now and must not enter the fetch of a later
            // upload.
            uploaded_.clear();
        }
        if (site_checks_ && site_checks_->IsRunning()) {
            site_checks_->Cancel();
            // On the site all the same; only not fetched back.
            for (const QPersistentModelIndex& line : checking_) {
                if (line.isValid() &&
                    photos_->Note(line.row()) == ResourceText(kFetchingUploaded)) {
                    photos_->SetEntry(line.row(), WithChanges(line.row(), ResourceText(kOnSite)),
                                      photos_->ImageIndex(line.row()));
                }
            }
        }
        // A non-empty different_ counts as uploading in IsUploadingPhotos, so it has to be empty
        // before EndUpload refreshes the progress line and the stop button.
        different_.clear();
        // This can close the editor: when a save started the upload and only the fetching back was
        // stopped, with no failure counted, the album is complete and EndUpload accepts it.
        EndUpload();
    }
    if (!IsLoadingPhotos()) {
        return;
    }
    downloads_->Cancel();
    for (std::size_t index = 0; index < arriving_.size(); ++index) {
        if (awaited_[index] && arriving_[index].isValid()) {
            photos_->SetEntry(arriving_[index].row(), ResourceText(kDownloadStopped), -1);
        }
        // Clearing the mark makes OnPhotoArrived ignore a result that still comes in, so it cannot
        // overwrite the stopped note.
        awaited_[index] = false;
    }
    ShowProgress();
}

void CPhotoAlbumDlg::OnPhotoArrived(int index, bool downloaded, const QImage& thumbnail) {
    const auto at = static_cast<std::size_t>(index);
    // Each line takes one result. After a stop or a first result the mark is off, and anything
    // further only refreshes the progress.
    if (at < arriving_.size() && awaited_[at]) {
        awaited_[at] = false;
        // The line may have been removed while its picture was on the way; its result is then
        // dropped.
        if (arriving_[at].isValid()) {
            const int row = arriving_[at].row();
            if (downloaded) {
                photos_->SetEntry(row, QString(), photos_->Thumbnails().Add(thumbnail));
            } else {
                photos_->SetEntry(row, ResourceText(kDownloadFailed), -1);
            }
        }
    }
    ShowProgress();
}

// The counts of a running upload take precedence over those of a download. While sent photos are
// fetched back and no download runs, neither branch applies and the last upload text stays
// visible.
void CPhotoAlbumDlg::ShowProgress() {
    const bool loading = IsLoadingPhotos() || IsUploadingPhotos();
    if (uploads_ && uploads_->IsRunning()) {
        progress_->setText(ToQString(
            SqlFormat(CStringTable::Get(kUploadProgress),
                      {std::int64_t{uploads_->Finished()}, std::int64_t{uploads_->Total()}})));
    } else if (IsLoadingPhotos()) {
        progress_->setText(ToQString(
            SqlFormat(CStringTable::Get(kDownloadProgress),
                      {std::int64_t{downloads_->Finished()}, std::int64_t{downloads_->Total()}})));
    }
    progress_->setVisible(loading);
    stop_->setText(IsUploadingPhotos() ? ResourceText(kStopUploading) : QStringLiteral("停止下载"));
    stop_->setVisible(loading);
}

void CPhotoAlbumDlg::AddLocalPhotos() {
    QStringList filters;
    for (const std::u16string& filter : FileDialogFilters(CStringTable::Get(kPictureFilter))) {
        filters.append(ToQString(filter));
    }
    AddPhotoFiles(file_dialog_(this, filters));
}

// Shared by the file dialog and by dropped files. Storable names are added even when others in the
// same choice are refused, and the count changes only if something was added.
void CPhotoAlbumDlg::AddPhotoFiles(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    // A name that the stored list cannot give back is not added; the operator is told which
    // files were left out and why.
    std::u16string refused;
    bool added = false;
    for (const QString& file : files) {
        const std::u16string path = ToU16(file);
        const std::u16string name = PhotoNameOfPath(path);
        if (!IsStorablePhotoName(name)) {
            refused += (refused.empty() ? u"" : u"\r\n") + name;
            continue;
        }
        AddPhoto(ToQString(name), QString(), path);
        added = true;
    }
    if (added) {
        UpdatePhotoCount();
    }
    if (!refused.empty()) {
        const std::u16string message = SqlFormat(CStringTable::Get(kUnstorableNames),
                                                 {std::u16string(1, kPhotoNameSeparator), refused});
        ShowMessage(this, ToQString(message), MessageButtons::kOk, MessageIcon::kWarning);
    }
}

void CPhotoAlbumDlg::AddDroppedPhotos(const QList<QUrl>& urls) {
    // A drop does not go through the add button, so its state is asked here. This keeps the list
    // unchanged during an upload, when SetUploadBusy has disabled that button.
    if (!FindControl(this, kAddId)->isEnabled()) {
        return;
    }
    const std::u16string filter = CStringTable::Get(kPictureFilter);
    auto is_picture = [&filter](const QFileInfo& file) {
        return file.isFile() && IsPictureFileName(filter, ToU16(file.fileName()));
    };
    QStringList pictures;
    QStringList others;
    for (const QUrl& url : urls) {
        // An address that is not a local file gives an empty path here and is caught by the first
        // branch below, which lists it among the items left out.
        const QFileInfo dropped(url.toLocalFile());
        if (!url.isLocalFile()) {
            others.append(url.toDisplayString());
        } else if (dropped.isDir()) {
            // A dropped folder contributes the files directly in it. Its subfolders are neither
            // entered nor reported.
            QFileInfoList entries = QDir(dropped.filePath()).entryInfoList(QDir::Files);
            // The pictures are appended in this order, and the order of the list is the one in
            // which the names are stored: p1, p2, p10 rather than p1, p10, p2.
            std::sort(entries.begin(), entries.end(),
                      [](const QFileInfo& left, const QFileInfo& right) {
                          return InNameOrder(left.fileName(), right.fileName());
                      });
            for (const QFileInfo& entry : entries) {
                if (is_picture(entry)) {
                    pictures.append(entry.filePath());
                } else {
                    others.append(dropped.fileName() + QStringLiteral("/") + entry.fileName());
                }
            }
        } else if (is_picture(dropped)) {
            pictures.append(dropped.filePath());
        } else {
            others.append(dropped.fileName());
        }
    }
    AddPhotoFiles(pictures);
    if (!others.isEmpty()) {
        ShowMessage(this,
                    WithValues(ResourceText(kNotPictures), {others.join(QStringLiteral("\r\n"))}),
                    MessageButtons::kOk, MessageIcon::kWarning);
    }
}

void CPhotoAlbumDlg::RemoveSelectedPhoto() {
    const QList<QListWidgetItem*> selected = photos_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    for (QListWidgetItem* line : selected) {
        // takeItem hands the item over to the caller, so it has to be deleted here. The row is
        // looked up anew for each line because every removal shifts the lines below it.
        delete photos_->takeItem(photos_->row(line));
    }
    UpdatePhotoCount();
}

std::u16string CPhotoAlbumDlg::JoinPhotoNames() const {
    return ::JoinPhotoNames(photos_->Names());
}

void CPhotoAlbumDlg::UpdatePhotoCount() {
    FindControl<QLineEdit>(this, kCountId)->setText(QString::number(photos_->count()));
}

// On acceptance the closing is put off while photos are to be sent: EndUpload closes the editor
// later, or leaves it open after failures. Saving again then comes through here once more and
// sends only what is still not on the site. Without the right or a place to upload to, the editor
// closes directly.
void CPhotoAlbumDlg::done(int result) {
    // The album row is stored: now its local files go to the site, and the editor closes when
    // they all got there.
    if (result == QDialog::Accepted && !IsUploadingPhotos() && CanUploadPhotos()) {
        const std::vector<int> rows = RowsToUpload();
        if (!rows.empty()) {
            // From here on the row is stored, so however the editor is closed later, Close reports
            // it as accepted and the caller learns of the change.
            saved_ = true;
            close_after_upload_ = true;
            upload_failures_ = 0;
            StartUpload(rows, false);
            return;
        }
    }
    Close(result);
}

// The transfers are cancelled before the dialog ends. The base class's done is called directly,
// since this class's own would look for photos to upload again.
void CPhotoAlbumDlg::Close(int result) {
    if (downloads_) {
        downloads_->Cancel();
    }
    if (uploads_) {
        uploads_->Cancel();
    }
    if (site_checks_) {
        site_checks_->Cancel();
    }
    CRecordEditor::done(saved_ ? QDialog::Accepted : result);
}

// After a save, cancelling only gives up the photos not yet sent; the stored row stays, so the
// result is still Accepted.
void CPhotoAlbumDlg::reject() {
    if (saved_) {
        Close(QDialog::Accepted);
        return;
    }
    CRecordEditor::reject();
}

bool CPhotoAlbumDlg::CanUploadPhotos() const {
    return upload_place_.has_value() && (OperatorPower() & kRightPhotos) != 0;
}

// An upload has three stages: sending, the question about differing files and the fetching back.
// While the question is open no transfer runs, and only the non-empty different_ shows that the
// upload is still going on.
bool CPhotoAlbumDlg::IsUploadingPhotos() const {
    return (uploads_ && uploads_->IsRunning()) || (site_checks_ && site_checks_->IsRunning()) ||
           !different_.empty();
}

// Picks the lines that have a local file and were not found or put on the site during this
// editing. Photos loaded from the stored names have no local file and are left out.
std::vector<int> CPhotoAlbumDlg::RowsToUpload() const {
    std::vector<int> rows;
    for (int row = 0; row < photos_->count(); ++row) {
        const QListWidgetItem* line = photos_->item(row);
        if (!line->data(kLocalFileRole).toString().isEmpty() && !line->data(kOnSiteRole).toBool()) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Uses the folder as it stands in the path field, the same text StartUpload sends to, so a photo
// is looked for where it was just put.
std::u16string CPhotoAlbumDlg::SiteAddress(const std::u16string& name) const {
    const std::u16string& server = CDbSession::ServerName();
    const std::u16string album_path = ToU16(FindControl<QLineEdit>(this, kPathId)->text());
    return CSiteWebAddress::FromDeployment().Rebase(
        PhotoAddress(server, category_path_, album_path, name), server);
}

// Sends the selected photos without saving the album; close_after_upload_ stays off, so the editor
// remains open. Unlike the upload after a save, it also sends a selected line that is already
// marked as on the site.
void CPhotoAlbumDlg::UploadSelectedPhotos() {
    if (!CanUploadPhotos() || IsUploadingPhotos()) {
        return;
    }
    std::vector<int> rows;
    for (int row = 0; row < photos_->count(); ++row) {
        QListWidgetItem* line = photos_->item(row);
        if (!line->isSelected()) {
            continue;
        }
        if (line->data(kLocalFileRole).toString().isEmpty()) {
            // A stored name (one the site could not give): the operator picks its file.
            QStringList filters;
            for (const std::u16string& filter :
                 FileDialogFilters(CStringTable::Get(kPictureFilter))) {
                filters.append(ToQString(filter));
            }
            const QStringList files = file_dialog_(this, filters);
            if (files.isEmpty()) {
                continue;
            }
            // The dialog may return several files, but a line stands for one photo, so only the
            // first is used.
            const std::u16string path = ToU16(files.first());
            const std::u16string name = PhotoNameOfPath(path);
            // A file of another name can replace the photo only if the line takes that name,
            // because the upload path is built from the line's text. The operator has to agree,
            // and the changed name then counts as an edit of the album.
            if (name != ToU16(line->text())) {
                const std::u16string question = SqlFormat(CStringTable::Get(kRenameLineQuestion),
                                                          {name, ToU16(line->text()), name});
                if (!IsStorablePhotoName(name) ||
                    ShowMessage(this, ToQString(question), MessageButtons::kYesNo,
                                MessageIcon::kQuestion) != MessageAnswer::kYes) {
                    continue;
                }
                line->setText(ToQString(name));
            }
            line->setData(kLocalFileRole, ToQString(path));
            line->setData(CPhotoListBox::kImageRole, photos_->Thumbnails().AddFromFile(path));
        }
        rows.push_back(row);
    }
    upload_failures_ = 0;
    StartUpload(rows, false);
}

// Called first with overwrite false, which leaves a differing file on the site alone, and again
// with true for the lines the operator agreed to replace. Empty rows do nothing.
void CPhotoAlbumDlg::StartUpload(const std::vector<int>& rows, bool overwrite) {
    if (rows.empty()) {
        return;
    }
    const std::u16string album_path = ToU16(FindControl<QLineEdit>(this, kPathId)->text());
    // The folders and names come from the database and from typing: one that would lead out of
    // the upload root refuses its photos here, with the album and the part named, before the
    // transfer refuses them too.
    std::vector<int> sendable;
    std::optional<std::pair<int, std::u16string>> refused;
    for (const int row : rows) {
        const std::u16string name = ToU16(photos_->Name(row));
        std::optional<std::pair<int, std::u16string>> wrong;
        if (!IsSitePathSegment(category_path_)) {
            wrong.emplace(kCategoryFolderLabel, category_path_);
        } else if (!IsSitePathSegment(album_path)) {
            wrong.emplace(kAlbumFolderLabel, album_path);
        } else if (!IsSitePathSegment(name)) {
            wrong.emplace(kPhotoNameLabel, name);
        }
        if (!wrong) {
            sendable.push_back(row);
            continue;
        }
        // Only the first refusal is spelled out in the message, though every refused line gets its
        // note. With the album folder ".." all rows fail for the same reason, and one message is
        // enough.
        if (!refused) {
            refused = wrong;
        }
        // Made up only to get the wording of FailureText, so a photo refused here reads like one
        // refused by the transfer.
        CPictureUpload::Result result;
        result.failure = UploadFailure::kOutsideRoot;
        photos_->SetEntry(row, FailureText(result), photos_->ImageIndex(row));
        ++upload_failures_;
    }
    if (refused) {
        const QString album = FindControl<QLineEdit>(this, kNameId)->text();
        ShowMessage(this,
                    WithValues(ResourceText(kOutsideUploadRoot),
                               {album, ResourceText(refused->first), ToQString(refused->second)}),
                    MessageButtons::kOk, MessageIcon::kWarning);
        if (sendable.empty()) {
            // Said once: the count of photos not sent would only repeat it.
            close_after_upload_ = false;
            EndUpload();
            return;
        }
    }
    std::vector<CUploadBatch::Item> items;
    sending_.clear();
    for (const int row : sendable) {
        const QListWidgetItem* line = photos_->item(row);
        CUploadBatch::Item item;
        item.local_file = ToU16(line->data(kLocalFileRole).toString());
        item.encoded_path = PhotoSitePath(category_path_, album_path, ToU16(line->text()));
        item.overwrite = overwrite;
        items.push_back(std::move(item));
        // Added in step with items: the index in PhotoFinished is a position in this batch, not a
        // row of the list.
        sending_.emplace_back(photos_->model()->index(row, 0));
        photos_->SetEntry(row, ResourceText(kUploading), photos_->ImageIndex(row));
    }
    // The batch before may be the one whose end called this: it goes once its call returned.
    if (uploads_) {
        uploads_.release()->deleteLater();
    }
    uploads_ = std::make_unique<CPhotoUploads>(*upload_place_, std::move(items), this);
    connect(uploads_.get(), &CPhotoUploads::PhotoFinished, this, &CPhotoAlbumDlg::OnPhotoUploaded);
    connect(uploads_.get(), &CPhotoUploads::AllFinished, this, &CPhotoAlbumDlg::OnUploadsFinished);
    // In the second round, with overwrite, the buttons are already disabled and this call changes
    // nothing.
    SetUploadBusy(true);
    ShowProgress();
}

// Turns a failure into its text by its distance from kLocalUnreadable: that one gives 4110, the
// next enumerator 4111. The strings must therefore follow the enumerators' order without gaps. The
// cause, with the host filled in, is then set into the general upload-failed sentence.
QString CPhotoAlbumDlg::FailureText(const CPictureUpload::Result& result) const {
    const int cause = result.failure == UploadFailure::kNotPrepared
                          ? kNotPreparedCause
                          : kFirstFailureCause + static_cast<int>(result.failure) -
                                static_cast<int>(UploadFailure::kLocalUnreadable);
    const std::u16string host = FromUtf8(upload_place_ ? upload_place_->Host() : std::string());
    const std::u16string cause_text = SqlFormat(CStringTable::Get(cause), {host});
    return ToQString(SqlFormat(CStringTable::Get(kUploadFailed), {cause_text}));
}

// The changes recorded when the photo was sent are added to whatever note the line gets later, so
// they are still shown after it has been fetched back.
QString CPhotoAlbumDlg::WithChanges(int row, const QString& note) const {
    const QListWidgetItem* line = photos_->item(row);
    const QString changes = line != nullptr ? line->data(kChangesRole).toString() : QString();
    return changes.isEmpty() ? note : WithValues(ResourceText(kNoteWithChanges), {note, changes});
}

void CPhotoAlbumDlg::OnPhotoUploaded(int index, const CPictureUpload::Result& result,
                                     const CPictureChanges& changes) {
    const auto at = static_cast<std::size_t>(index);
    if (at < sending_.size() && sending_[at].isValid()) {
        const int row = sending_[at].row();
        QListWidgetItem* line = photos_->item(row);
        const int image = photos_->ImageIndex(row);
        // What an earlier attempt recorded no longer applies; only a success below records changes
        // again.
        line->setData(kChangesRole, QString());
        switch (result.outcome) {
            case UploadOutcome::kUploaded:
            // A file already there unchanged is as good as a sent one: it is marked as on the site
            // and fetched back too, and only its note differs.
            case UploadOutcome::kSame:
                line->setData(kOnSiteRole, true);
                line->setData(kChangesRole, ToQString(changes.Describe()));
                photos_->SetEntry(
                    row,
                    ResourceText(result.outcome == UploadOutcome::kSame ? kSameOnSite
                                                                        : kFetchingUploaded),
                    image);
                uploaded_.push_back(sending_[at]);
                break;
            case UploadOutcome::kDifferentExists:
                // The note already says that the site's file was kept, which is the final state if
                // the operator answers no. Such a line is not counted as a failure, so keeping the
                // site's file does not hold the editor open.
                photos_->SetEntry(row, ResourceText(kDifferentKept), image);
                different_.push_back(sending_[at]);
                break;
            case UploadOutcome::kFailed:
                photos_->SetEntry(row, FailureText(result), image);
                line->setToolTip(QString::fromStdString(result.detail));
                ++upload_failures_;
                break;
            case UploadOutcome::kStopped:
                photos_->SetEntry(row, ResourceText(kUploadStopped), image);
                ++upload_failures_;
                break;
        }
    }
    ShowProgress();
}

void CPhotoAlbumDlg::OnUploadsFinished() {
    // One question for every different file of the same name on the site.
    std::vector<int> overwrite;
    if (!different_.empty()) {
        std::u16string names;
        for (const QPersistentModelIndex& line : different_) {
            if (line.isValid()) {
                names += (names.empty() ? u"" : u"\r\n") + ToU16(photos_->Name(line.row()));
            }
        }
        const std::u16string question = SqlFormat(CStringTable::Get(kOverwriteQuestion), {names});
        const bool replace = ShowMessage(this, ToQString(question), MessageButtons::kYesNo,
                                         MessageIcon::kQuestion) == MessageAnswer::kYes;
        for (const QPersistentModelIndex& line : different_) {
            if (replace && line.isValid()) {
                overwrite.push_back(line.row());
            }
        }
        // Emptied once the answer is in, before the next step: IsUploadingPhotos would otherwise
        // go on reporting an upload after everything had ended.
        different_.clear();
    }
    if (!overwrite.empty()) {
        // uploaded_ is left as it is, so the photos sent in the first round are fetched back
        // together with the replaced ones after the second.
        StartUpload(overwrite, true);
        return;
    }
    // Each photo on the site is fetched back from it, as any stored photo is.
    std::vector<std::u16string> addresses;
    checking_.clear();
    for (const QPersistentModelIndex& line : uploaded_) {
        if (line.isValid()) {
            addresses.push_back(SiteAddress(ToU16(photos_->Name(line.row()))));
            // Filled together with addresses, so that the index reported by the check leads to the
            // right line even if invalid ones were skipped.
            checking_.push_back(line);
        }
    }
    uploaded_.clear();
    if (addresses.empty()) {
        EndUpload();
        return;
    }
    site_checks_ = std::make_unique<CPhotoDownloads>(std::move(addresses));
    connect(site_checks_.get(), &CPhotoDownloads::PhotoFinished, this,
            &CPhotoAlbumDlg::OnSitePhotoArrived);
    connect(site_checks_.get(), &CPhotoDownloads::AllFinished, this, &CPhotoAlbumDlg::EndUpload);
    ShowProgress();
}

void CPhotoAlbumDlg::OnSitePhotoArrived(int index, bool downloaded, const QImage& thumbnail) {
    const auto at = static_cast<std::size_t>(index);
    if (at >= checking_.size() || !checking_[at].isValid()) {
        return;
    }
    const int row = checking_[at].row();
    if (downloaded) {
        // The note is read before it is replaced, since it alone tells whether the file had been
        // there already or was sent now.
        const bool same = photos_->Note(row) == ResourceText(kSameOnSite);
        photos_->SetEntry(row, WithChanges(row, ResourceText(same ? kSameOnSite : kOnSite)),
                          photos_->Thumbnails().Add(thumbnail));
    } else {
        photos_->SetEntry(row, WithChanges(row, ResourceText(kUploadedNotServed)),
                          photos_->ImageIndex(row));
        // The photo was sent but could not be read back from the site. Counting it keeps the
        // editor open after a save, but the line stays marked as on the site, so another save does
        // not send it again.
        ++upload_failures_;
    }
}

// The common end of an upload, reached after the last fetch, after a stop, or when nothing could
// be sent or fetched. An upload started by its button just returns to editing, while one started
// by a save closes the editor or reports how many photos failed.
void CPhotoAlbumDlg::EndUpload() {
    SetUploadBusy(false);
    ShowProgress();
    if (!close_after_upload_) {
        return;
    }
    // Reset before either way out, so a later upload started by the button does not close the
    // editor.
    close_after_upload_ = false;
    if (upload_failures_ == 0) {
        Close(QDialog::Accepted);
        return;
    }
    ShowMessage(this,
                ToQString(SqlFormat(CStringTable::Get(kUploadsIncomplete),
                                    {std::int64_t{upload_failures_}})),
                MessageButtons::kOk, MessageIcon::kWarning);
}

void CPhotoAlbumDlg::SetUploadBusy(bool busy) {
    // While photos go to the site the list and the row stay as they are; afterwards each button
    // is as it was before.
    if (busy && enabled_before_upload_.empty()) {
        for (const int id : {1, kAddId, kRemoveId, kUploadId}) {
            QWidget* button = FindControl(this, id);
            enabled_before_upload_.emplace_back(button, button->isEnabled());
            button->setEnabled(false);
        }
    } else if (!busy) {
        for (const auto& [button, enabled] : enabled_before_upload_) {
            // Restoring the remembered state instead of enabling everything keeps a button
            // disabled that was so before the upload.
            button->setEnabled(enabled);
        }
        enabled_before_upload_.clear();
    }
}
