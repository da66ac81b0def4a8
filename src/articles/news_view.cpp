/*
 * Builds the news management form and carries out its actions on the lines of one list. Choosing a
 * period starts a refresh, for which LoadRows streams that period's rows into lines; each line
 * carries its item's id as its data. Publish and ChangeKeyword gather the shown ticked lines, send
 * their ids as one batch, and then rewrite just the cells of the items that the batch reports as
 * holding the new value, so the list need not be read again.
 */
#include "articles/news_view.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <optional>

#include "articles/date_text.h"
#include "articles/news_dlg.h"
#include "articles/news_record.h"
#include "articles/recent_keywords.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"

namespace {

constexpr int kViewTitle = 162;
constexpr int kColumns = 156;
constexpr int kCountLine = 158;
constexpr int kNothingChosen = 350;
constexpr int kDeleteTickedQuestion = 352;
constexpr int kDeleteQuestion = 3203;
constexpr int kKeywordPrompt = 160;
constexpr int kOutcomeUnknown = 932;

constexpr int kWidth = 500;
constexpr int kHeight = 280;
constexpr int kFilterHeight = 20;

// The period filter: item text and the number of days it reaches back.
struct Period {
    const char* text;
    int days;
};
// The days travel as the combo box item's data to NewsListSql. The last period is a bound too, not
// the lack of one: 36500 days reach back about a hundred years.
constexpr Period kPeriods[] = {
    {"最近一周", 7},
    {"最近一月", 30},
    {"最近一年", 365},
    {"所有新闻", 36500},
};

}  // namespace

CNewsView::CNewsView(QWidget* parent) : CManageView(parent) {}

void CNewsView::BuildForm() {
    title_ = ResourceText(kViewTitle);
    columns_string_ = kColumns;
    delete_question_string_ = kDeleteQuestion;
    delete_ticked_string_ = kDeleteTickedQuestion;
    nothing_chosen_string_ = kNothingChosen;

    // The buttons made here are looked up by their numbers below, so this call has to come first.
    BuildStandardForm(kListId, kWidth, kHeight, kFilterHeight,
                      {{1005, QStringLiteral("新增")},
                       {1006, QStringLiteral("修改")},
                       {1007, QStringLiteral("删除")},
                       {kPublishId, QStringLiteral("发布")},
                       {kWithdrawId, QStringLiteral("取消发布")},
                       {kTickUnpublishedId, QStringLiteral("选中未发布")},
                       {kKeywordId, QStringLiteral("修改关键词")}});
    list_->SetCheckable(true);
    EnableWithSelection(FindControl(this, 1006));
    connect(FindControl<QPushButton>(this, kPublishId), &QPushButton::clicked, this,
            [this] { Publish(true); });
    connect(FindControl<QPushButton>(this, kWithdrawId), &QPushButton::clicked, this,
            [this] { Publish(false); });
    connect(FindControl<QPushButton>(this, kTickUnpublishedId), &QPushButton::clicked, this,
            &CNewsView::TickUnpublished);
    connect(FindControl<QPushButton>(this, kKeywordId), &QPushButton::clicked, this,
            &CNewsView::ChangeKeyword);

    Place(new QLabel(QStringLiteral("时间范围：")), 0, QRect(kFormMargin, kFormMargin + 2, 46, 10),
          Anchor::kFixed);
    periods_ = new QComboBox;
    Place(periods_, kPeriodId, QRect(kFormMargin + 48, kFormMargin, 70, 14), Anchor::kFixed);
    // Filled before the connect below: a combo box selects its first item by itself and signals
    // the change, which would start a refresh while the form is still being built.
    for (const Period& period : kPeriods) {
        periods_->addItem(QString::fromUtf8(period.text), period.days);
    }
    // The first period is in force when the view starts, which refreshes.
    periods_->setCurrentIndex(0);
    connect(periods_, &QComboBox::currentIndexChanged, this, &CNewsView::PeriodChanged);

    count_ = new QLabel;
    Place(count_, kCountId,
          QRect(kFormMargin + 128, kFormMargin + 2, kWidth - 2 * kFormMargin - 128, 10),
          Anchor::kWiden);
    SetCountLine(count_, kCountLine);
}

void CNewsView::PeriodChanged() {
    focusNextChild();
    Refresh();
}

bool CNewsView::LoadRows() {
    // With no period chosen the index is -1, and 0 days asks for today's news or later.
    const int days = periods_->currentIndex() >= 0 ? periods_->currentData().toInt() : 0;
    // The list can be long: each row becomes its line as it arrives, and no record list is kept.
    return StreamRows<CNewsRecord>(NewsListSql(days),
                                   [this](const CNewsRecord& news) { InsertRow(news); });
}

// The cells must stand in the order of the Column enum, by which the batch actions address them.
// Any publish value but Y, an empty one included, reads 否.
QStringList CNewsView::RowCells(const CRecord& record) const {
    return {ToQString(record.GetString(u"title")),
            ToQString(record.GetString(u"newskey")),
            record.GetString(u"publish") == u"Y" ? QStringLiteral("是") : QStringLiteral("否"),
            ToQString(record.GetString(u"newsdate")),
            ToQString(WithoutSeconds(record.GetString(u"posttime"))),
            ToQString(record.GetString(u"name"))};
}

std::unique_ptr<CRecord> CNewsView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CNewsRecord>(static_cast<int>(id));
}

bool CNewsView::RunEditor(std::int64_t& id) {
    CNewsDlg dialog(static_cast<int>(id), this);
    return RunSavingEditor(dialog, id);
}

// ids and rows grow together: ids[i] is the item on line rows[i], and ShowBatch relies on that
// pairing.
CNewsView::Ticked CNewsView::TickedLines() const {
    // Lines that the filter hides take part in no action, ticked or not.
    Ticked ticked;
    const CListModel& lines = list_->Lines();
    for (const int row : list_->ShownRows()) {
        if (lines.IsChecked(row)) {
            ticked.ids.push_back(static_cast<int>(lines.ItemData(row)));
            ticked.rows.push_back(row);
        }
    }
    return ticked;
}

void CNewsView::Publish(bool published) {
    const Ticked ticked = TickedLines();
    if (ticked.ids.empty()) {
        return;
    }
    // These must be the texts RowCells gives, because TickUnpublished compares the cell with them.
    const QString shown = published ? QStringLiteral("是") : QStringLiteral("否");
    ShowBatch(ticked, SetNewsPublished(ticked.ids, published), kPublished, shown);
}

// With ids 5, 8, 9 on rows 0, 3, 4 and a set of 5 and 9, rows 0 and 4 get the new text and row 3
// keeps its old one. A refused batch has an empty set, so no cell changes.
void CNewsView::ShowBatch(const Ticked& ticked, const NewsBatch& batch, int column,
                          const QString& shown) {
    for (std::size_t i = 0; i < ticked.ids.size(); ++i) {
        if (std::find(batch.set.begin(), batch.set.end(), ticked.ids[i]) != batch.set.end()) {
            list_->Lines().SetCell(ticked.rows[i], column, shown);
        }
    }
    if (!batch.known) {
        ShowMessage(this, kOutcomeUnknown, MessageButtons::kOk, MessageIcon::kWarning);
    }
}

void CNewsView::TickUnpublished() {
    CListModel& lines = list_->Lines();
    for (const int row : list_->ShownRows()) {
        // Works both ways: a shown line that reads 是 loses its tick. Hidden lines keep theirs, but
        // TickedLines passes over them.
        lines.SetChecked(row, lines.Cell(row, kPublished) == QStringLiteral("否"));
    }
}

void CNewsView::ChangeKeyword() {
    CPromptDlg prompt(kKeywordPrompt, 0, QString(), this);
    // The server refuses a longer keyword, and a refused batch says nothing: stop it here.
    LimitToColumns(&prompt, u"news", {{CPromptDlg::kAnswerId, u"newskey"}});
    const std::optional<QString> keyword = prompt.Ask();
    // Only a missing answer stops here; an empty text goes on as the new keyword.
    if (!keyword) {
        return;
    }
    const Ticked ticked = TickedLines();
    if (ticked.ids.empty()) {
        return;
    }
    const NewsBatch batch = SetNewsKeyword(ticked.ids, ToU16(*keyword));
    // One item holding the keyword is enough for the drop-downs to offer it.
    if (!batch.set.empty()) {
        CRecentKeywords::NoteSaved(ToU16(*keyword));
    }
    ShowBatch(ticked, batch, kKeyword, *keyword);
}
