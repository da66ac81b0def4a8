#pragma once

#include <vector>

#include "data/column_spec.h"
#include "shell/manage_view.h"

class QLabel;

// What one of the song-category commands shows and edits.
struct SongCategoryConfig {
    int command = 0;
    // The category: its caption (string 150), its columns (string 157) and the disk id that new
    // songs get.
    int category = 0;
    // The disks whose songs are listed: one loads that disk's songs, several load the songs of
    // all of them (in this order in the statement).
    std::vector<int> listed_disks;
    // The song editor's template.
    int editor_template = 0;
};

// Dialog 212: the songs of one song category (singles, covers, songs covered by others, songs
// written for others, music videos, audio/video files, fans' karaoke), one line per song.
class CSongCategoryView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCaptionId = 1086;
    static constexpr int kListId = 1046;

    // The seven commands of the song menu with their categories.
    static const std::vector<SongCategoryConfig>& Configurations();

    explicit CSongCategoryView(SongCategoryConfig config, QWidget* parent = nullptr);

  protected:
    void BuildForm() override;
    std::vector<CReportList::Column> Columns() const override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;

  private:
    SongCategoryConfig config_;
    std::vector<ListColumn> columns_;
};
