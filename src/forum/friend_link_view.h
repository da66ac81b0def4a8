#pragma once

#include "shell/manage_view.h"

class QComboBox;

// Dialog 242 "友情链接管理": the bulletin board's links to befriended sites, one kind at a time
// (image links or text links), with their editors.
class CFriendLinkView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32822;
    static constexpr int kKindId = 1080;
    static constexpr int kListId = 1122;
    static constexpr int kUpdateCacheId = 1096;

    explicit CFriendLinkView(QWidget* parent = nullptr);

    // The kind of link listed: 1 image links, 0 text links (also when none is chosen).
    int Kind() const;

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;

  private:
    QComboBox* kinds_ = nullptr;
};
