#include "photos/photo_album_dlg.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/utf.h"
#include "photos/parent_category.h"
#include "photos/photo_downloads.h"
#include "photos/photo_list_box.h"
#include "photos/photo_names.h"
#include "photos/photo_record.h"
#include "photos/picture_filter.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/file_folder.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/unavailable_control.h"
#include "site/site_web_address.h"

namespace {

constexpr int kSaveFailed = 139;
constexpr int kPictureFilter = 192;
constexpr int kDownloadFailed = 193;
constexpr int kUnstorableNames = 250;
constexpr int kDownloadProgress = 260;
constexpr int kDownloading = 261;
constexpr int kDownloadStopped = 262;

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

CPhotoAlbumDlg::CPhotoAlbumDlg(int album_id, int parent_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CPhotoRecord>(static_cast<int>(key)); },
          album_id, kSaveFailed, owner),
      parent_id_(parent_id),
      photos_(new CPhotoListBox(this)),
      file_dialog_(RunStandardFileDialog),
      progress_(new QLabel(this)),
      stop_(new QPushButton(QStringLiteral("停止下载"), this)) {
    setWindowTitle(QStringLiteral("照片专辑信息"));
    auto* parent = new QLineEdit(this);
    parent->setReadOnly(true);
    auto* name = new QLineEdit(this);
    auto* path = new QLineEdit(this);
    auto* count = new QLineEdit(this);
    count->setReadOnly(true);
    auto* copyright = new QPlainTextEdit(this);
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
    fields->addWidget(label("专辑路径"), 2, 0);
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
    photo_buttons->addStretch();
    fields->addLayout(photo_buttons, 5, 0, 1, 4);
    SetControlId(progress_, kProgressId);
    SetControlId(stop_, kStopId);
    progress_->hide();
    stop_->hide();
    stop_->setAutoDefault(false);
    connect(stop_, &QPushButton::clicked, this, &CPhotoAlbumDlg::StopLoadingPhotos);
    auto* progress_line = new QHBoxLayout;
    progress_line->addWidget(progress_);
    progress_line->addWidget(stop_);
    progress_line->addStretch();
    fields->addLayout(progress_line, 6, 0, 1, 4);
    connect(FindControl<QPushButton>(this, kAddId), &QPushButton::clicked, this,
            &CPhotoAlbumDlg::AddLocalPhotos);
    connect(FindControl<QPushButton>(this, kRemoveId), &QPushButton::clicked, this,
            &CPhotoAlbumDlg::RemoveSelectedPhoto);
    // Batch generation (1075) has no action in this console.
    MarkUnavailable(FindControl(this, kBatchId));

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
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
    BindControls(parent, name, path, count, copyright);
    Open();
}

void CPhotoAlbumDlg::PrepareNew(CRecord& row) {
    static_cast<CPhotoRecord&>(row).SetType(CPhotoRecord::kAlbumType);
    row.SetInt(u"pid", parent_id_);
}

void CPhotoAlbumDlg::BindControls(QLineEdit* parent, QLineEdit* name, QLineEdit* path,
                                  QLineEdit* count, QPlainTextEdit* copyright) {
    BindLine(name, u"name");
    BindLine(path, u"filepath");
    BindText(copyright, u"copyright");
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
            parent_id_ = row.GetInt(u"pid");
            const ParentCategory category = LoadParentCategory(parent_id_);
            parent->setText(ToQString(category.caption));
            if (Key() != 0) {
                LoadAlbumPhotos(static_cast<const CPhotoRecord&>(row), category.filepath);
            }
            shown_names_ = photos_->Names();
        },
        [this] { return photos_->Names() != shown_names_; },
        [this](CRecord& row) { static_cast<CPhotoRecord&>(row).SetFileName(JoinPhotoNames()); }));
}

CPhotoAlbumDlg::~CPhotoAlbumDlg() = default;

void CPhotoAlbumDlg::SetFileDialog(FileDialog dialog) {
    file_dialog_ = dialog ? std::move(dialog) : FileDialog(RunStandardFileDialog);
}

void CPhotoAlbumDlg::AddPhoto(const QString& name, const QString& note,
                              std::u16string_view picture_file) {
    const int image = picture_file.empty() ? -1 : photos_->Thumbnails().AddFromFile(picture_file);
    photos_->AppendEntry(name, note, image);
}

void CPhotoAlbumDlg::LoadAlbumPhotos(const CPhotoRecord& album, std::u16string_view category_path) {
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

void CPhotoAlbumDlg::StopLoadingPhotos() {
    if (!IsLoadingPhotos()) {
        return;
    }
    downloads_->Cancel();
    for (std::size_t index = 0; index < arriving_.size(); ++index) {
        if (awaited_[index] && arriving_[index].isValid()) {
            photos_->SetEntry(arriving_[index].row(), ResourceText(kDownloadStopped), -1);
        }
        awaited_[index] = false;
    }
    ShowProgress();
}

void CPhotoAlbumDlg::OnPhotoArrived(int index, bool downloaded, const QImage& thumbnail) {
    const auto at = static_cast<std::size_t>(index);
    if (at < arriving_.size() && awaited_[at]) {
        awaited_[at] = false;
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

void CPhotoAlbumDlg::ShowProgress() {
    const bool loading = IsLoadingPhotos();
    if (loading) {
        progress_->setText(ToQString(
            SqlFormat(CStringTable::Get(kDownloadProgress),
                      {std::int64_t{downloads_->Finished()}, std::int64_t{downloads_->Total()}})));
    }
    progress_->setVisible(loading);
    stop_->setVisible(loading);
}

void CPhotoAlbumDlg::AddLocalPhotos() {
    QStringList filters;
    for (const std::u16string& filter : FileDialogFilters(CStringTable::Get(kPictureFilter))) {
        filters.append(ToQString(filter));
    }
    const QStringList files = file_dialog_(this, filters);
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

void CPhotoAlbumDlg::RemoveSelectedPhoto() {
    const QList<QListWidgetItem*> selected = photos_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    delete photos_->takeItem(photos_->row(selected.first()));
    UpdatePhotoCount();
}

std::u16string CPhotoAlbumDlg::JoinPhotoNames() const {
    return ::JoinPhotoNames(photos_->Names());
}

void CPhotoAlbumDlg::UpdatePhotoCount() {
    FindControl<QLineEdit>(this, kCountId)->setText(QString::number(photos_->count()));
}

void CPhotoAlbumDlg::done(int result) {
    if (downloads_) {
        downloads_->Cancel();
    }
    QDialog::done(result);
}
