/*
 * Shows the stars in a management list and gives a published one a new number. LoadRows streams
 * the stored rows into the list, and RowCells turns a record into the cells of its line. The
 * selection code reads those cells back, so the column constants, the published text and RowCells
 * must agree. ChangeNumber reads the row again before it writes, then brings the line into step
 * with what the write found.
 */
#include "stars/star_view.h"

#include <optional>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/guarded_write.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"
#include "shell/save_failure.h"
#include "stars/star_dlg.h"
#include "stars/star_record.h"

namespace {

constexpr int kTitle = 168;
constexpr int kColumns = 167;
constexpr int kDeleteQuestion = 169;
constexpr int kNumberPrompt = 172;
constexpr int kSaveFailed = 941;
constexpr int kNumberedMeanwhile = 933;

// The number column, the name column (the delete question names the star by it, not by its
// number) and the published column.
constexpr int kNumberColumn = 0;
constexpr int kNameColumn = 1;
// Counted from 0 in the order of RowCells: starno 0, name 1, sex 2, clime 3, birthday 4, publish
// 5. A column put in before publish moves this index too.
constexpr int kPublishedColumn = 5;
// SelectionChanged compares the list's cell with this text, so it must stay the same as what
// RowCells shows for a publish of "Y"; otherwise 1008 would never be enabled.
const QString& PublishedCell() {
    static const QString cell = QStringLiteral("是");
    return cell;
}

// "M" and "F" by their names; anything else (an empty sex among them) as it is stored, so that an
// unknown sex does not show as a known one.
QString SexCell(const std::u16string& sex) {
    if (sex == u"F") {
        return QStringLiteral("女");
    }
    if (sex == u"M") {
        return QStringLiteral("男");
    }
    return ToQString(sex);
}

}  // namespace

CStarView::CStarView(QWidget* parent) : CManageView(parent) {}

void CStarView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kColumns;
    delete_question_string_ = kDeleteQuestion;
    name_column_ = kNameColumn;

    constexpr int kWidth = 480;
    constexpr int kHeight = 260;
    BuildStandardForm(kListId, kWidth, kHeight, 0,
                      {{1005, QStringLiteral("新增")},
                       {1006, QStringLiteral("修改")},
                       {1007, QStringLiteral("删除")},
                       {kChangeNumberId, QStringLiteral("修改编号")}});
    for (const int id : {1006, 1007}) {
        EnableWithSelection(FindControl(this, id));
    }
    connect(FindControl<QPushButton>(this, kChangeNumberId), &QPushButton::clicked, this,
            &CStarView::ChangeNumber);
    // Kept out of the loop above because a selection alone is not enough for it; SelectionChanged
    // decides from here on.
    FindControl(this, kChangeNumberId)->setEnabled(false);
}

void CStarView::SelectionChanged() {
    CManageView::SelectionChanged();
    const int row = list_->FirstSelectedRow();
    // With no selection the row is negative, and the test stops before it asks for a cell.
    FindControl(this, kChangeNumberId)
        ->setEnabled(row >= 0 && list_->Lines().Cell(row, kPublishedColumn) == PublishedCell());
}

void CStarView::ChangeNumber() {
    const int row = list_->FirstSelectedRow();
    if (row < 0) {
        return;
    }
    CPromptDlg prompt(kNumberPrompt, 0, list_->Lines().Cell(row, kNumberColumn), this);
    const std::optional<QString> answer = prompt.Ask();
    if (!answer) {
        return;
    }
    // The row as stored now, so nothing another administrator changed meanwhile is undone.
    CStarRecord star(static_cast<int>(list_->Lines().ItemData(row)));
    switch (CDbSession::Current().FindRecord(star)) {
        case CDbConnection::Lookup::kFound:
            break;
        case CDbConnection::Lookup::kMissing:
            list_->Lines().RemoveRow(row);
            return;
        case CDbConnection::Lookup::kFailed:
            ShowSaveFailure(this, kSaveFailed);
            return;
    }
    // Only the number is written, and only while it is as read.
    CStarRecord numbered = star;
    // The copy differs from star in starno alone, and star stays as read, so the guarded write can
    // compare the two.
    numbered.SetString(u"starno", ToU16(*answer));
    CStarRecord stored(star.GetInt(u"id"));
    const CGuardedWrite::Outcome outcome =
        CGuardedWrite::Update(CDbSession::Current(), star, numbered, stored);
    switch (outcome) {
        case CGuardedWrite::Outcome::kSaved:
        // The line is redrawn even when nothing was written, since the fresh read may hold columns
        // changed after the list was loaded.
        case CGuardedWrite::Outcome::kNothing:
            UpdateRow(row, numbered);
            break;
        case CGuardedWrite::Outcome::kChanged:
            // Numbered by another administrator in between: his number stays, and shows.
            UpdateRow(row, stored);
            ShowMessage(this, kNumberedMeanwhile, MessageButtons::kOk, MessageIcon::kWarning);
            break;
        case CGuardedWrite::Outcome::kGone:
            list_->Lines().RemoveRow(row);
            return;
        default:
            ShowWriteFailure(this, outcome, kSaveFailed);
            return;
    }
    // The redrawn line may have another published cell: if the star was withdrawn meanwhile, the
    // cell turns from 是 to 否 and 1008 must go off though the selection stayed.
    SelectionChanged();
}

bool CStarView::LoadRows() {
    return StreamRows<CStarRecord>(CStarRecord().SelectSql(), [this](const CStarRecord& star) {
        // The template is stored among the stars under a fixed id, so it is passed over here.
        if (star.GetInt(u"id") != CStarRecord::kTemplateId) {
            InsertRow(star);
        }
    });
}

QStringList CStarView::RowCells(const CRecord& record) const {
    // The order is the one the column constants count on. A publish other than "Y", an empty one
    // included, shows as 否.
    return {ToQString(record.GetString(u"starno")),
            ToQString(record.GetString(u"name")),
            SexCell(record.GetString(u"sex")),
            ToQString(record.GetString(u"clime")),
            ToQString(record.GetString(u"birthday")),
            record.GetString(u"publish") == u"Y" ? QStringLiteral("是") : QStringLiteral("否"),
            ToQString(record.GetString(u"regtime"))};
}

std::unique_ptr<CRecord> CStarView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CStarRecord>(static_cast<int>(id));
}

bool CStarView::RunEditor(std::int64_t& id) {
    CStarDlg dialog(static_cast<int>(id), this);
    return RunSavingEditor(dialog, id);
}
