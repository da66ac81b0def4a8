#pragma once

#include "shell/record_editor.h"

// Dialog 220 "新闻信息": one news item. A new item is stored under the logged-in operator, and
// keeps that poster, name and e-mail whoever edits it later.
class CNewsDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kTitleId = 1089;
    static constexpr int kDateId = 1092;
    static constexpr int kKeywordId = 1074;
    static constexpr int kContentId = 1087;
    static constexpr int kImageId = 1072;

    // news_id 0 edits a new item.
    explicit CNewsDlg(int news_id, QWidget* owner = nullptr);

    // The stored item's id after a successful save.
    int NewsId() const { return static_cast<int>(Key()); }

    // A saved keyword the drop-downs did not offer is offered from then on.
    void accept() override;

  private:
    void PrepareNew(CRecord& row) override;
    void BindControls();
};
