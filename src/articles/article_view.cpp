/*
 * Shows the rows of the article table for one menu command and opens the editor that belongs to
 * it, with one class driven by an ArticleViewConfig. BuildForm reads the caption and column layout
 * from sectioned strings by the config's kind, then adds the filters and buttons the form calls
 * for. The filters supply the kind and year that LoadRows puts into its select, and RowCells turns
 * a record into cells in the order of fields_. The quotation form swaps the filters for a button
 * that asks the site to rebuild a page cache.
 */
#include "articles/article_view.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>

#include <set>

#include "articles/article_dlg.h"
#include "articles/article_record.h"
#include "articles/date_text.h"
#include "data/db_session.h"
#include "data/lookup_list.h"
#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/typed_section.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/unavailable_control.h"
#include "site/site_client.h"
#include "site/site_web_address.h"

namespace {

// These are numbers of string resources; the caption and column strings hold a section per article
// kind, read with SectionForType.
constexpr int kCaptions = 165;
constexpr int kColumnLayouts = 151;
constexpr int kDeleteQuestion = 152;
constexpr int kCountLine = 154;
constexpr int kCacheAddress = 166;
constexpr int kCacheRebuilt = 359;
constexpr int kCacheRebuildFailed = 360;
constexpr std::u16string_view kQuotationCache = u"eword";

// The fan-article sub-kinds the kind list offers, of all the kinds string 215 names.
const std::set<int> kFanArticleKinds = {1, 2, 3, 8, 9};

constexpr int kWidth = 440;
constexpr int kHeight = 260;
constexpr int kFilterHeight = 20;
constexpr int kExtraButtonWidth = 58;

}  // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. An entry gives command, form, first kind, editor template and date_only: command
// 32815 opens form 218 on kind 21, edits with template 226 and lists posttime as a date. Kind 0 of
// the fan articles serves for the caption and columns, while BuildFilters puts the first sub-kind
// on offer into kind_.
const std::vector<ArticleViewConfig>& CArticleView::Configurations() {
    static const std::vector<ArticleViewConfig> configurations = {
        {32805, kFanArticleForm, 0, CArticleDlg::kFanArticleTemplate, false},
        {32815, kDatedForm, 21, CArticleDlg::kScheduleTemplate, true},
        {32808, kDatedForm, 23, CArticleDlg::kScheduleTemplate, false},
        {32809, kDatedForm, 22, CArticleDlg::kProgrammeTemplate, false},
        {32810, kDatedForm, 100, CArticleDlg::kUpdateTemplate, true},
        {32811, kQuotationForm, 200, CArticleDlg::kQuotationTemplate, false},
    };
    return configurations;
}

// config_.kind keeps its value for captions and columns; kind_ starts equal to it and then follows
// the sub-kind list.
CArticleView::CArticleView(ArticleViewConfig config, QWidget* parent)
    : CManageView(parent), config_(config), kind_(config.kind) {}

void CArticleView::BuildForm() {
    title_ = ToQString(SectionForType(kCaptions, config_.kind));
    delete_question_string_ = kDeleteQuestion;
    columns_ = CColumnSpec::ParseFieldColumns(SectionForType(kColumnLayouts, config_.kind));
    // Taking the field names from columns_ in the same order keeps each cell under its own
    // heading.
    fields_.clear();
    for (const ListColumn& column : columns_) {
        fields_.push_back(column.field);
    }

    // Quotations have no filter row, so their list starts at the top of the form.
    const int top = config_.form == kQuotationForm ? 0 : kFilterHeight;
    const int x = BuildStandardForm(kListId, kWidth, kHeight, top,
                                    {{1005, QStringLiteral("新增")},
                                     {1006, QStringLiteral("修改")},
                                     {1007, QStringLiteral("删除")}});
    list_->SetCheckable(true);
    if (config_.form != kFanArticleForm) {
        // Only the fan articles have a tick-all box; the other kinds have no action on ticked
        // lines at all: their boxes keep their place and cannot be ticked.
        list_->Lines().LockChecks(UnavailableText());
    }
    // Both buttons are looked up by id, so this has to follow BuildStandardForm, which is given
    // those ids.
    EnableWithSelection(FindControl(this, 1006));
    EnableWithSelection(FindControl(this, 1007));
    BuildFilters(kWidth);
    BuildExtraButtons(x, kHeight - kFormMargin - kButtonHeight);
}

// A form creates only its own filters; kinds_, years_ and tick_all_ stay null where they do not
// apply, and SelectedYear relies on that.
void CArticleView::BuildFilters(int width) {
    count_ = new QLabel;
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(count_, kCountId, QRect(width - kFormMargin - 120, kFormMargin + 2, 120, 10),
          Anchor::kMoveRight);
    SetCountLine(count_, kCountLine);
    if (config_.form == kQuotationForm) {
        count_->hide();
        return;
    }
    if (config_.form == kFanArticleForm) {
        Place(new QLabel(QStringLiteral("文章类型：")), 0,
              QRect(kFormMargin, kFormMargin + 2, 46, 10), Anchor::kFixed);
        kinds_ = new QComboBox;
        Place(kinds_, kKindId, QRect(kFormMargin + 48, kFormMargin, 100, 14), Anchor::kFixed);
        for (const auto& [value, label] : ArticleKindList().Items()) {
            if (kFanArticleKinds.contains(value)) {
                kinds_->addItem(ToQString(label), value);
            }
        }
        kinds_->setCurrentIndex(0);
        // The first kind is taken by hand because the signal is connected only below. Without this
        // line kind_ would still be 0, which selects articles of any kind.
        kind_ = kinds_->count() > 0 ? kinds_->itemData(0).toInt() : 0;
        connect(kinds_, &QComboBox::currentIndexChanged, this, [this](int index) {
            // kind_ has to change before Refresh, since the select is built from it. Index -1, an
            // empty list, falls back to 0.
            kind_ = index >= 0 ? kinds_->itemData(index).toInt() : 0;
            Refresh();
        });
        tick_all_ = new QCheckBox(QStringLiteral("全选"));
        Place(tick_all_, kTickAllId, QRect(kFormMargin + 158, kFormMargin + 2, 50, 10),
              Anchor::kFixed);
        // Qt emits clicked for the operator's click but not for setChecked, so setting the box
        // from code leaves the lines alone.
        connect(tick_all_, &QCheckBox::clicked, this, &CArticleView::TickAll);
        return;
    }
    Place(new QLabel(QStringLiteral("年份：")), 0, QRect(kFormMargin, kFormMargin + 2, 24, 10),
          Anchor::kFixed);
    years_ = new QComboBox;
    Place(years_, kYearId, QRect(kFormMargin + 26, kFormMargin, 60, 14), Anchor::kFixed);
    // The current year comes first and is preselected; in 2010 the list would run from 2010 down
    // to 1985, 26 entries.
    for (int year = QDate::currentDate().year(); year >= kFirstYear; --year) {
        years_->addItem(QString::number(year), year);
    }
    years_->setCurrentIndex(0);
    connect(years_, &QComboBox::currentIndexChanged, this, &CArticleView::Refresh);
}

void CArticleView::BuildExtraButtons(int x, int y) {
    // The new-mark buttons have never had an action: they show on the fan-article form only and
    // stay disabled.
    const bool fan_articles = config_.form == kFanArticleForm;
    const bool quotations = config_.form == kQuotationForm;
    const struct {
        int id;
        const char* text;
        bool shown;
    } buttons[] = {
        {kSetNewMarkId, "设置新标记", fan_articles},
        {kRemoveNewMarkId, "移除新标记", fan_articles},
        {kRebuildCacheId, "生成网页缓存", quotations},
    };
    for (const auto& button : buttons) {
        // A caption that needs more than 58 units widens its button; a shorter one still gets 58.
        const int width = std::max(kExtraButtonWidth, ButtonUnits(QString::fromUtf8(button.text)));
        QPushButton* control = AddButton(button.id, QString::fromUtf8(button.text),
                                         QRect(x, y, width, kButtonHeight), Anchor::kMoveDown);
        control->setVisible(button.shown);
        // Hidden buttons take no room: on the quotation form x has not moved when the cache button
        // is placed, so it sits where the row begins.
        if (button.shown) {
            x += width + kControlGap;
        }
        if (button.id == kRebuildCacheId) {
            control->setEnabled(quotations);
            connect(control, &QPushButton::clicked, this, &CArticleView::RebuildCache);
        } else {
            control->setEnabled(false);
        }
    }
}

std::vector<CReportList::Column> CArticleView::Columns() const {
    return CReportList::ColumnsOf(columns_);
}

// Returns 0, meaning any year, when the form has no year list, the list is hidden or nothing is
// chosen in it.
int CArticleView::SelectedYear() const {
    if (years_ == nullptr || years_->isHidden() || years_->currentIndex() < 0) {
        return 0;
    }
    return years_->currentData().toInt();
}

bool CArticleView::LoadRows() {
    return StreamRows<CArticleRecord>(
        ArticleListSql(kind_, SelectedYear()),
        [this](const CArticleRecord& article) { InsertRow(article); });
}

// With date_only, a posttime of "2009-03-05 14:20:00" is listed as "2009-03-05"; one that holds no
// blank gives an empty cell, as DatePart does.
QStringList CArticleView::RowCells(const CRecord& record) const {
    QStringList cells;
    for (const std::u16string& field : fields_) {
        const std::u16string value = record.GetString(field);
        cells.append(
            ToQString(config_.date_only && field == u"posttime" ? DatePart(value) : value));
    }
    return cells;
}

std::unique_ptr<CRecord> CArticleView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CArticleRecord>(static_cast<int>(id));
}

// A new article is stored under kind_, so with sub-kind 3 chosen it becomes kind 3, while the
// editor's caption still follows config_.kind.
bool CArticleView::RunEditor(std::int64_t& id) {
    CArticleDlg dialog(config_.editor_template, static_cast<int>(id), kind_, config_.kind, this);
    return RunSavingEditor(dialog, id);
}

void CArticleView::TickAll(bool ticked) {
    // Ticking all ticks the lines the filter shows.
    for (const int row : list_->ShownRows()) {
        list_->Lines().SetChecked(row, ticked);
    }
}

// The address pattern receives the server name first and the cache name second. Which message
// appears depends on the flag Request returns, not on body.
void CArticleView::RebuildCache() {
    const std::u16string address =
        OnSiteWebServer(SqlFormat(CStringTable::Get(kCacheAddress),
                                  {CDbSession::ServerName(), std::u16string(kQuotationCache)}));
    std::u16string body;
    const bool rebuilt = CSiteClient::Request(address, body);
    ShowMessage(this, rebuilt ? kCacheRebuilt : kCacheRebuildFailed, MessageButtons::kOk,
                rebuilt ? MessageIcon::kNone : MessageIcon::kWarning);
}
