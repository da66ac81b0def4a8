/*
 * Fills a managed list with announcement rows and hooks its add, edit and delete steps to the
 * announcement record and dialog. BuildForm creates the filter box, LoadRows turns its state into
 * a select and inserts a row for each record received, and RowCells formats a record using the
 * forum names LoadRows has just stored. The filter state outlives the view through a setting, read
 * in BuildForm and written in the destructor. LoadRows uses the box unchecked, so BuildForm has to
 * run first.
 */
#include "forum/announcement_view.h"

#include <QCheckBox>
#include <QPushButton>

#include "data/settings.h"
#include "forum/announcement_cache.h"
#include "forum/announcement_dlg.h"
#include "forum/forum_records.h"
#include "forum/unix_time.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kTitle = 182;
constexpr int kColumns = 183;
constexpr int kDeleteQuestion = 184;
constexpr int kCacheRebuilt = 357;
constexpr int kCacheRebuildFailed = 358;
constexpr char kShowAllSetting[] = "ShowAllAnnouncements";

}  // namespace

CAnnouncementView::CAnnouncementView(QWidget* parent) : CManageView(parent) {}

CAnnouncementView::~CAnnouncementView() {
    // The box exists only once BuildForm has run. A view destroyed before that leaves the stored
    // setting as it was.
    if (only_published_ != nullptr) {
        CSettings().WriteDword(kShowAllSetting, only_published_->isChecked() ? 0 : 1);
    }
}

void CAnnouncementView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kColumns;
    delete_question_string_ = kDeleteQuestion;

    constexpr int kWidth = 480;
    constexpr int kHeight = 260;
    constexpr int kButtonY = kHeight - kFormMargin - kButtonHeight;
    const int x = BuildStandardForm(kListId, kWidth, kHeight, 0,
                                    {{1005, QStringLiteral("新增")},
                                     {1006, QStringLiteral("修改")},
                                     {1007, QStringLiteral("删除")}});
    QPushButton* rebuild =
        AddButton(kRebuildCacheId, QStringLiteral("更新缓存"),
                  QRect(x, kButtonY, kButtonWidth, kButtonHeight), Anchor::kMoveDown);
    connect(rebuild, &QPushButton::clicked, this, [this] {
        const bool rebuilt = RebuildAnnouncementCache();
        ShowMessage(this, rebuilt ? kCacheRebuilt : kCacheRebuildFailed, MessageButtons::kOk,
                    rebuilt ? MessageIcon::kNone : MessageIcon::kWarning);
    });
    only_published_ = new QCheckBox(QStringLiteral("仅显示当前发布的公告"));
    Place(only_published_, kOnlyPublishedId, QRect(x + 56, kButtonY, 100, 14), Anchor::kMoveDown);
    // The setting holds the opposite of the box: 1 means show all, so the box is ticked only for a
    // stored 0. A missing setting reads as 1 and leaves it unticked.
    only_published_->setChecked(CSettings().ReadDword(kShowAllSetting).value_or(1) == 0);
    // clicked reports user clicks only, so restoring the state with setChecked could not start a
    // refresh.
    connect(only_published_, &QCheckBox::clicked, this, &CManageView::Refresh);
    // Edit and delete act on a chosen row and follow the selection; adding needs none.
    EnableWithSelection(FindControl(this, 1006));
    EnableWithSelection(FindControl(this, 1007));
}

bool CAnnouncementView::LoadRows() {
    // The forums are shown by name; a board whose names cannot be read shows their ids.
    forum_names_ = LoadForumNames().value_or(ForumNames());
    // The names are assigned before the rows stream in because RowCells looks them up. The 1 is
    // the announce_active value wanted and has no effect while the box is unticked.
    return StreamRows<CAnnouncementRecord>(
        AnnouncementListSql(only_published_->isChecked(), 1),
        [this](const CAnnouncementRecord& row) { InsertRow(row); });
}

QStringList CAnnouncementView::RowCells(const CRecord& record) const {
    const std::u16string forum = record.GetString(u"announce_forum");
    return {ToQString(record.GetString(u"announce_title")),
            ToQString(FormatUnixDate(record.GetInt(u"announce_start"))),
            ToQString(FormatUnixDate(record.GetInt(u"announce_end"))),
            ToQString(AnnouncementForumLabel(forum, forum_names_, u"所有论坛"))};
}

std::int64_t CAnnouncementView::RowKey(const CRecord& record) const {
    return record.GetInt(u"announce_id");
}

std::unique_ptr<CRecord> CAnnouncementView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CAnnouncementRecord>(static_cast<int>(id));
}

// id is passed on by reference to RunSavingEditor, while the dialog gets its own copy narrowed to
// int.
bool CAnnouncementView::RunEditor(std::int64_t& id) {
    CAnnouncementDlg dialog(static_cast<int>(id), this);
    return RunSavingEditor(dialog, id);
}
