#pragma once

#include <vector>

#include "data/column_spec.h"
#include "shell/manage_view.h"

class QCheckBox;
class QComboBox;
class QLabel;

// What one of the article commands shows and edits.
struct ArticleViewConfig {
    int command = 0;
    // The form: 216 (fan articles, with the sub-kind list and the tick-all box), 218 (dated texts,
    // with the year list) or 230 (quotations, with the cache rebuild button).
    int form = 0;
    // The kind listed first; it also picks the caption (string 165), the columns (string 151) and
    // the editor's caption.
    int kind = 0;
    // The editor's template.
    int editor_template = 0;
    // posttime is listed as its date part only.
    bool date_only = false;
};

// The articles of one kind, newest first, one checkable line per article: fan articles (by
// sub-kind), the schedule, the programme guide, recent topics, the update history and quotations.
class CArticleView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kFanArticleForm = 216;
    static constexpr int kDatedForm = 218;
    static constexpr int kQuotationForm = 230;

    static constexpr int kListId = 1059;
    static constexpr int kKindId = 1080;
    static constexpr int kYearId = 1091;
    static constexpr int kTickAllId = 1079;
    static constexpr int kCountId = 1081;
    static constexpr int kRebuildCacheId = 1075;
    static constexpr int kSetNewMarkId = 1014;
    static constexpr int kRemoveNewMarkId = 1076;

    // The earliest year the year list offers.
    static constexpr int kFirstYear = 1985;

    // The six commands of the article menu with their configurations.
    static const std::vector<ArticleViewConfig>& Configurations();

    explicit CArticleView(ArticleViewConfig config, QWidget* parent = nullptr);

    int CurrentKind() const { return kind_; }

    // Asks the site to rebuild its quotations page cache; the answer is not looked at.
    void RebuildCache();
    // Ticks or unticks every line.
    void TickAll(bool ticked);

  protected:
    void BuildForm() override;
    std::vector<CReportList::Column> Columns() const override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;

  private:
    void BuildFilters(int width);
    void BuildExtraButtons(int x, int y);
    int SelectedYear() const;

    ArticleViewConfig config_;
    int kind_;
    std::vector<ListColumn> columns_;
    QComboBox* kinds_ = nullptr;
    QComboBox* years_ = nullptr;
    QCheckBox* tick_all_ = nullptr;
    QLabel* count_ = nullptr;
};
