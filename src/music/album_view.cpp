/*
 * Builds the album window's controls and routes their events to two sets of row actions. Albums
 * are the main list, so their rows run through the overrides MakeRecord, RowCells and RunEditor.
 * Songs run through song_rows_, which gets its own record factory, editor, cells and question as
 * hooks. The filter and the refresh button both go through LoadAlbums, which leaves the kind in
 * kind_to_load_ for LoadRows to use. Selecting an album line fills the song list, and a new song
 * gets the selected album's id as its disk.
 */
#include "music/album_view.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include <tuple>
#include <utility>

#include "data/column_spec.h"
#include "data/string_table.h"
#include "music/album_dlg.h"
#include "music/disk_record.h"
#include "music/music_codes.h"
#include "music/song_dlg.h"
#include "music/song_record.h"
#include "shell/choice_list.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kTitle = 163;
constexpr int kAlbumColumns = 142;
constexpr int kSongColumns = 143;
constexpr int kAlbumQuestion = 146;
constexpr int kSongQuestion = 148;
constexpr int kCountLine = 149;
// Takes two values in this order: the album's text and its number of songs.
constexpr int kAlbumHoldsSongs = 3007;

}  // namespace

CAlbumView::CAlbumView(QWidget* parent) : CManageView(parent) {}

CAlbumView::~CAlbumView() = default;

void CAlbumView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kAlbumColumns;
    delete_question_string_ = kAlbumQuestion;
    sortable_ = false;

    constexpr int kWidth = 560;
    constexpr int kHeight = 280;
    constexpr int kListTop = 26;
    constexpr int kAlbumWidth = 176;
    SetFormSize(kWidth, kHeight);

    auto* kind_label = new QLabel(QStringLiteral("专辑类别："));
    Place(kind_label, 0, QRect(kFormMargin, 9, 44, 10), Anchor::kFixed);
    kinds_ = new QComboBox;
    Place(kinds_, kKindId, QRect(kFormMargin + 46, 7, 100, 14), Anchor::kFixed);
    FillChoices(kinds_, AlbumKinds());
    // The view starts on every album, the first entry.
    kinds_->setCurrentIndex(0);
    // Starts at kFormMargin + 156, 10 units after the filter's right end (46 + 100 = 146), and
    // reaches to kWidth - kFormMargin.
    count_ = new QLabel;
    // The rest of the row: the count may say a filter's share and that the list is not read.
    Place(count_, kCountId, QRect(kFormMargin + 156, 9, kWidth - 2 * kFormMargin - 156, 10),
          Anchor::kWiden);
    SetCountLine(count_, kCountLine);

    const int button_y = kHeight - kFormMargin - kButtonHeight;
    const int list_height = button_y - kControlGap - kListTop;
    // list_ becomes the main list and must exist before its selection model is connected below;
    // the song list gets its columns separately, from string 143.
    std::tie(list_, songs_) = AddSplitLists(
        kAlbumListId, kSongListId,
        QRect(kFormMargin, kListTop, kWidth - 2 * kFormMargin, list_height), kAlbumWidth);
    songs_->SetColumns(
        CReportList::ColumnsOf(CColumnSpec::ParsePlainColumns(CStringTable::Get(kSongColumns))));

    const BottomRow bottom = AddBottomRow(kWidth, kHeight,
                                          {{1005, QStringLiteral("新增专辑")},
                                           {1006, QStringLiteral("修改专辑")},
                                           {1007, QStringLiteral("删除专辑")},
                                           {kNewSongId, QStringLiteral("新增歌曲")},
                                           {kEditSongId, QStringLiteral("修改歌曲")},
                                           {kDeleteSongId, QStringLiteral("删除歌曲")}});

    // The hooks come in the order record factory, editor, cells, delete question. They capture
    // this and run later, so they read the view's state at the time of the action, such as the
    // album selected when a song is added.
    song_rows_ = std::make_unique<CRowActions>(
        this, songs_,
        CRowActions::Hooks{
            [](std::int64_t id) { return std::make_unique<CSongRecord>(static_cast<int>(id)); },
            [this](std::int64_t& id) { return RunSongEditor(id); },
            [](const CRecord& record) {
                // Six cells, five texts and the language label; their order has to match the
                // columns of string 143.
                QStringList cells;
                for (const char16_t* field :
                     {u"name", u"singer", u"composer", u"lyricist", u"arranger"}) {
                    cells.append(ToQString(record.GetString(field)));
                }
                cells.append(ToQString(LanguageLabel(record.GetInt(u"language"))));
                return cells;
            },
            [](const QString& text) {
                // QString::replace changes every "%s" in the question, so the row's text appears
                // wherever the string asks for it.
                return ResourceText(kSongQuestion).replace(QStringLiteral("%s"), text);
            }});

    connect(FindControl<QPushButton>(this, 1005), &QPushButton::clicked, this,
            &CManageView::NewRow);
    connect(FindControl<QPushButton>(this, 1006), &QPushButton::clicked, this,
            &CManageView::EditSelectedRow);
    // Bound to DeleteAlbum, not to DeleteSelectedRow, so that the songs are counted before the
    // question is asked.
    connect(FindControl<QPushButton>(this, 1007), &QPushButton::clicked, this,
            &CAlbumView::DeleteAlbum);
    connect(FindControl<QPushButton>(this, kNewSongId), &QPushButton::clicked, this,
            [this] { song_rows_->NewRow(); });
    connect(FindControl<QPushButton>(this, kEditSongId), &QPushButton::clicked, this,
            [this] { song_rows_->EditSelectedRow(); });
    connect(FindControl<QPushButton>(this, kDeleteSongId), &QPushButton::clicked, this,
            [this] { song_rows_->DeleteSelectedRow(); });
    connect(songs_, &CReportList::RowActivated, this, [this] { song_rows_->EditSelectedRow(); });
    connect(bottom.refresh, &QPushButton::clicked, this, [this] { LoadAlbums(0); });
    connect(bottom.close, &QPushButton::clicked, this, &CManageView::CloseRequested);
    // Connected after setCurrentIndex(0) above, so building the form does not start a load through
    // this slot.
    connect(kinds_, &QComboBox::currentIndexChanged, this,
            [this] { LoadAlbums(SelectedChoice(kinds_)); });
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CAlbumView::AlbumsSelected);

    SetListKeys(songs_, kNewSongId, kDeleteSongId);
    // A new song needs an album to belong to, so its button follows the album list together with
    // the album's edit and delete buttons.
    for (const int id : {1006, 1007, kNewSongId}) {
        EnableWithSelection(FindControl(this, id));
    }
    // These two act on a song line and therefore follow the selection of the song list.
    for (const int id : {kEditSongId, kDeleteSongId}) {
        EnableWithSelection(FindControl(this, id), songs_);
    }
}

// Refresh takes no argument, so the kind travels in kind_to_load_ and must be set before the call.
void CAlbumView::LoadAlbums(int kind) {
    kind_to_load_ = kind;
    Refresh();
}

// The exchange uses the kind once and puts 0 back. After LoadAlbums(3) this load asks for
// DisksSql(3), while a later plain Refresh asks for DisksSql(0), which is not narrowed to a kind.
// The songs are cleared first, even if the album query then fails, because they belong to a line
// that is about to go.
bool CAlbumView::LoadRows() {
    songs_->Lines().Clear();
    return StreamRows<CDiskRecord>(DisksSql(std::exchange(kind_to_load_, 0)),
                                   [this](const CDiskRecord& album) { InsertRow(album); });
}

void CAlbumView::DeleteAlbum() {
    const Selection album = SelectedRow();
    if (!album.found) {
        return;
    }
    // An album that still holds songs is never deleted: they would stay in the table, listed
    // nowhere. The count is read from the server, not from the song list.
    int songs = 0;
    // A failed count stops here: songs could still be 0, which would pass for an empty album.
    if (!CountSongsOfDisk(static_cast<int>(album.id), songs)) {
        return;
    }
    if (songs != 0) {
        ShowMessage(
            this, WithValues(ResourceText(kAlbumHoldsSongs), {album.text, QString::number(songs)}),
            MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    DeleteSelectedRow();
}

// Each song goes through song_rows_, so a loaded line is built by the same cells hook as the lines
// that object adds itself.
void CAlbumView::LoadAlbumSongs(int album_id) {
    FillList<CSongRecord>(songs_, SongsOfDiskSql(album_id),
                          [this](const CSongRecord& song) { song_rows_->InsertRow(song); });
}

void CAlbumView::AlbumsSelected(const QItemSelection& selected) {
    // Only a line that has just become selected changes the song list; losing the selection
    // leaves the songs of the album selected last.
    const QModelIndexList lines = selected.indexes();
    if (!lines.isEmpty()) {
        // indexes() holds an entry for each selected cell; the first is enough to find the line,
        // whose item data is the album id.
        LoadAlbumSongs(static_cast<int>(list_->Lines().ItemData(list_->LineOf(lines.first()))));
    }
}

// The order has to match the columns of string 142.
QStringList CAlbumView::RowCells(const CRecord& record) const {
    return {ToQString(record.GetString(u"name")), ToQString(record.GetString(u"publishtime")),
            ToQString(LanguageLabel(record.GetInt(u"language")))};
}

std::unique_ptr<CRecord> CAlbumView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CDiskRecord>(static_cast<int>(id));
}

bool CAlbumView::RunEditor(std::int64_t& id) {
    CAlbumDlg dialog(static_cast<int>(id), this);
    return RunSavingEditor(dialog, id);
}

// Gives 0 when no album is selected. That can happen while songs are still listed, since they stay
// after the selection is lost; an existing song then takes its disk from its own stored row in
// CSongDlg.
int CAlbumView::SelectedAlbum() const {
    const Selection album = SelectedRow();
    return album.found ? static_cast<int>(album.id) : 0;
}

bool CAlbumView::RunSongEditor(std::int64_t& id) {
    CSongDlg dialog(CSongDlg::kSongTemplate, static_cast<int>(id), SelectedAlbum(), this);
    // Replaces the caption that the song template set in the dialog's constructor.
    dialog.setWindowTitle(CSongDlg::AlbumSongCaption());
    return RunSavingEditor(dialog, id);
}

// The songs table is named too because the right-hand list shows its rows; the record with id 0
// serves only to give the albums' table name.
std::vector<std::u16string> CAlbumView::TablesShown() const {
    return {MakeRecord(0)->TableName(), u"songs"};
}
