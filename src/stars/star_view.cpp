#include "stars/star_view.h"

#include "shell/control_id.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "stars/star_dlg.h"
#include "stars/star_record.h"

namespace {

constexpr int kTitle = 168;
constexpr int kColumns = 167;
constexpr int kDeleteQuestion = 169;

// The name column: the delete question names the star by it, not by its number.
constexpr int kNameColumn = 1;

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

    constexpr int kWidth = 480;
    constexpr int kHeight = 260;
    BuildStandardForm(kListId, kWidth, kHeight, 0,
                      {{1005, QStringLiteral("新增")},
                       {1006, QStringLiteral("修改")},
                       {1007, QStringLiteral("删除")},
                       {kChangeNumberId, QStringLiteral("修改编号")}});
    // The number is changed in the editor; this button only follows the selection.
    for (const int id : {1006, 1007, kChangeNumberId}) {
        EnableWithSelection(FindControl(this, id));
    }
}

bool CStarView::LoadRows() {
    return ForEachStar([this](const CStarRecord& star) {
        if (star.GetInt(u"id") != CStarRecord::kTemplateId) {
            InsertRow(star);
        }
    });
}

QStringList CStarView::RowCells(const CRecord& record) const {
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
    if (CModalRunner::Run(dialog) != QDialog::Accepted) {
        return false;
    }
    id = dialog.StarId();
    return true;
}

QString CStarView::DeleteQuestion(const QString&) const {
    // Asked for the line being deleted, the first selected one.
    const QString name = list_->Lines().Cell(list_->FirstSelectedRow(), kNameColumn);
    return ResourceText(kDeleteQuestion).replace(QStringLiteral("%s"), name);
}
