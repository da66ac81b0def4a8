#pragma once

#include "shell/record_editor.h"

// The editor of one article, on one of five templates. All five share one map from control to
// column: a control the template lacks is skipped when filling and when saving, so the columns it
// would show keep their stored values.
class CArticleDlg : public CRecordEditor {
    Q_OBJECT
  public:
    // Fan articles: author, kind, title, subtitle, e-mail, submission date, text, published.
    static constexpr int kFanArticleTemplate = 217;
    // Schedule and recent topics: title, related news keyword, e-mail, date, text, published.
    static constexpr int kScheduleTemplate = 226;
    // Programme guide: programme, station, e-mail, broadcast time as free text, notes, published.
    static constexpr int kProgrammeTemplate = 228;
    // Update history: update date and notes.
    static constexpr int kUpdateTemplate = 229;
    // Quotations: the text alone.
    static constexpr int kQuotationTemplate = 231;

    static constexpr int kNameId = 1002;
    static constexpr int kKindLabelId = 1082;
    static constexpr int kKindId = 1080;
    static constexpr int kTitleId = 1089;
    static constexpr int kExtraId = 1066;
    static constexpr int kEmailId = 1027;
    static constexpr int kTimeLabelId = 1077;
    static constexpr int kTimeId = 1069;
    static constexpr int kTimeButtonId = 1073;
    static constexpr int kContentId = 1087;
    static constexpr int kPublishId = 1071;

    // article_id 0 edits a new article, stored with kind_to_store; caption_kind picks the caption
    // (string 165).
    CArticleDlg(int template_id, int article_id, int kind_to_store, int caption_kind,
                QWidget* owner = nullptr);

    // The stored article's id after a successful save.
    int ArticleId() const { return static_cast<int>(Key()); }

    // A saved keyword the drop-downs did not offer is offered from then on.
    void accept() override;

  private:
    void BuildTemplate(int template_id);
    void BindControls();
    void PrepareNew(CRecord& row) override;

    int kind_to_store_;
};
