#pragma once

#include "forum/forum_names.h"
#include "shell/manage_view.h"

class QCheckBox;

// Dialog 240 "公告管理": the announcements of the bulletin board, latest end date first, all of
// them or only the published ones, each with the names of the forums that show it. "更新缓存"
// publishes the current set to the board by rebuilding its announcement cache; nothing else touches
// the cache.
class CAnnouncementView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32821;
    static constexpr int kListId = 1092;
    static constexpr int kRebuildCacheId = 1096;
    static constexpr int kOnlyPublishedId = 1097;

    explicit CAnnouncementView(QWidget* parent = nullptr);
    // Remembers whether only published announcements were listed.
    ~CAnnouncementView() override;

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::int64_t RowKey(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;

  private:
    QCheckBox* only_published_ = nullptr;
    // The board's forum names, read again at every refresh.
    ForumNames forum_names_;
};
