/*
 * Runs one list form for several song categories, which differ only in their configuration.
 * BuildForm takes the title from the menu and the columns from a string section chosen by
 * category. LoadRows then streams the songs of the configured disks, and RowCells fills each row
 * from the fields BuildForm noted, so the form has to be built before rows are added.
 */
#include "music/song_category_view.h"

#include <QLabel>

#include "data/column_spec.h"
#include "data/typed_section.h"
#include "music/music_codes.h"
#include "music/song_dlg.h"
#include "music/song_record.h"
#include "shell/control_id.h"
#include "shell/menu_tree.h"
#include "shell/qt_text.h"

namespace {

constexpr int kColumnLayouts = 157;
constexpr int kDeleteQuestion = 148;

}  // namespace

const std::vector<SongCategoryConfig>& CSongCategoryView::Configurations() {
    using C = SongCategory;
    // Each entry gives the menu command, the category, the disks to list and the editor template.
    // The entry for command 32802 lists disks 11 and 10 together, while its caption, columns and
    // editor go by category 11 alone.
    static const std::vector<SongCategoryConfig> configurations = {
        {32797, C::kSingles, {C::kSingles}, CSongDlg::kSongTemplate},
        {32798, C::kCovers, {C::kCovers}, CSongDlg::kSongTemplate},
        {32799, C::kCoveredByOthers, {C::kCoveredByOthers}, CSongDlg::kSongTemplate},
        {32800, C::kWrittenForOthers, {C::kWrittenForOthers}, CSongDlg::kSongTemplate},
        {32801, C::kMusicVideos, {C::kMusicVideos}, CSongDlg::kMusicVideoTemplate},
        {32802, C::kAudioFiles, {C::kAudioFiles, C::kVideoFiles}, CSongDlg::kMediaFileTemplate},
        {32803, C::kFanKaraoke, {C::kFanKaraoke}, CSongDlg::kKaraokeTemplate},
    };
    return configurations;
}

CSongCategoryView::CSongCategoryView(SongCategoryConfig config, QWidget* parent)
    : CManageView(parent), config_(std::move(config)) {}

void CSongCategoryView::BuildForm() {
    // The kind is called what the menu calls it, in the title and above the list.
    const std::u16string words = CMenuTree::MainMenu().CommandText(config_.command);
    // A command without menu text falls back to the category's own caption.
    title_ = ToQString(words.empty() ? SongCategory::Caption(config_.category) : words);
    delete_question_string_ = kDeleteQuestion;
    columns_ = CColumnSpec::ParseFieldColumns(SectionForType(kColumnLayouts, config_.category));
    // Holds the field names in column order, so that RowCells puts each value under its column.
    // Clearing first keeps a second build from adding the names twice.
    fields_.clear();
    for (const ListColumn& column : columns_) {
        fields_.push_back(column.field);
    }

    constexpr int kWidth = 440;
    constexpr int kHeight = 240;
    constexpr int kCaptionTop = 16;
    BuildStandardForm(kListId, kWidth, kHeight, kCaptionTop,
                      {{1005, QStringLiteral("新增")},
                       {1006, QStringLiteral("修改")},
                       {1007, QStringLiteral("删除")}});
    auto* caption = new QLabel(title_);
    Place(caption, kCaptionId, QRect(kFormMargin, kFormMargin, kWidth - 2 * kFormMargin, 10),
          Anchor::kWiden);
    // These lookups need the buttons BuildStandardForm has just made. The button for a new song is
    // not tied to the selection.
    EnableWithSelection(FindControl(this, 1006));
    EnableWithSelection(FindControl(this, 1007));
}

std::vector<CReportList::Column> CSongCategoryView::Columns() const {
    return CReportList::ColumnsOf(columns_);
}

bool CSongCategoryView::LoadRows() {
    return StreamRows<CSongRecord>(SongListSql(config_.listed_disks),
                                   [this](const CSongRecord& song) { InsertRow(song); });
}

QStringList CSongCategoryView::RowCells(const CRecord& record) const {
    QStringList cells;
    for (const std::u16string& field : fields_) {
        // The language is stored as a number and shown as its label; other fields are shown as
        // their stored text.
        cells.append(ToQString(field == u"language" ? LanguageLabel(record.GetInt(field))
                                                    : record.GetString(field)));
    }
    return cells;
}

std::unique_ptr<CRecord> CSongCategoryView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CSongRecord>(static_cast<int>(id));
}

bool CSongCategoryView::RunEditor(std::int64_t& id) {
    // The category goes where the album view passes an album id, since a category is itself a row
    // of the disks table.
    CSongDlg dialog(config_.editor_template, static_cast<int>(id), config_.category, this);
    dialog.setWindowTitle(CSongDlg::KindCaption(config_.command));
    return RunSavingEditor(dialog, id);
}
