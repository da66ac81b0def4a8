#include "forum/announcement_dlg.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/utf.h"
#include "forum/announcement_forums.h"
#include "forum/checked_date_edit.h"
#include "forum/forum_records.h"
#include "forum/topic_redirect.h"
#include "forum/topic_search_dlg.h"
#include "forum/unix_date_edit.h"
#include "shell/check_binding.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/html_preview_button.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSaveFailed = 942;
constexpr int kBoardDayForm = 3005;
constexpr int kEndBeforeStartString = 3006;

}  // namespace

CAnnouncementDlg::CAnnouncementDlg(int announce_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) {
              return std::make_unique<CAnnouncementRecord>(static_cast<int>(key));
          },
          announce_id, kSaveFailed, owner),
      title_(new QLineEdit(this)),
      post_(new QPlainTextEdit(this)),
      forums_(new QListWidget(this)),
      start_(new CCheckedDateEdit(this)),
      end_(new CCheckedDateEdit(this)),
      html_(new QCheckBox(QStringLiteral("启用HTML"), this)),
      active_(new QCheckBox(QStringLiteral("启用公告"), this)) {
    setWindowTitle(QStringLiteral("公告信息"));
    SetControlId(title_, kTitleId);
    SetControlId(post_, kPostId);
    SetControlId(forums_, kForumsId);
    SetControlId(start_, kStartId);
    SetControlId(end_, kEndId);
    SetControlId(html_, kHtmlId);
    SetControlId(active_, kActiveId);
    post_->setMinimumSize(420, 200);
    forums_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    forums_->setMaximumHeight(80);
    auto* all_forums = new QListWidgetItem(QStringLiteral("--所有论坛--"), forums_);
    all_forums->setData(Qt::UserRole, 0);

    auto* redirect = new QPushButton(QStringLiteral("自动跳转到论坛贴"), this);
    SetControlId(redirect, kRedirectId);
    connect(redirect, &QPushButton::clicked, this, &CAnnouncementDlg::InsertTopicRedirect);

    auto* fields = new QGridLayout;
    auto label = [this](const char16_t* text) { return new QLabel(ToQString(text), this); };
    QLabel* title_label = label(u"标题");
    start_label_ = label(u"开始日期");
    end_label_ = label(u"结束日期");
    fields->addWidget(title_label, 0, 0);
    fields->addWidget(title_, 0, 1, 1, 3);
    // The board shows the text as HTML when 启用HTML is ticked, as plain text otherwise.
    auto* preview = new CHtmlPreviewButton(post_, this);
    connect(html_, &QCheckBox::toggled, preview, &CHtmlPreviewButton::SetHtml);
    preview->SetHtml(html_->isChecked());
    auto* post_side = new QVBoxLayout;
    post_side->addWidget(label(u"内容"));
    post_side->addWidget(preview);
    post_side->addStretch();
    fields->addLayout(post_side, 1, 0);
    fields->addWidget(post_, 1, 1, 1, 3);
    fields->addWidget(label(u"放置分论坛"), 2, 0, Qt::AlignTop);
    fields->addWidget(forums_, 2, 1, 1, 3);
    fields->addWidget(start_label_, 3, 0);
    fields->addWidget(start_, 3, 1);
    fields->addWidget(end_label_, 3, 2);
    fields->addWidget(end_, 3, 3);
    fields->addWidget(label(u"开始日期和结束日期留空则不使用"), 4, 1, 1, 3);
    auto* flags = new QHBoxLayout;
    flags->addWidget(html_);
    flags->addWidget(active_);
    flags->addStretch();
    flags->addWidget(redirect);
    fields->addLayout(flags, 5, 1, 1, 3);

    auto* ok = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAnnouncementDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"ibf_announcements", {{kTitleId, u"announce_title"}});
    // The board lists an announcement by its title.
    Require(title_, title_label->text());
    for (CCheckedDateEdit* date : {start_, end_}) {
        RequireForm(
            date->Picker(), (date == start_ ? start_label_ : end_label_)->text(),
            [date] { return !date->Tick()->isChecked() || date->Picker()->hasAcceptableInput(); },
            ResourceText(kBoardDayForm));
    }
    BindLine(title_, u"announce_title");
    BindText(post_, u"announce_post");
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) { ShowForums(row.GetString(u"announce_forum")); },
        [this] { return SelectedForums() != shown_forums_; },
        [this](CRecord& row) {
            row.SetString(u"announce_forum", AnnouncementForumText(SelectedForums()));
        }));
    BindUnixTime(start_, u"announce_start");
    BindUnixTime(end_, u"announce_end");
    const auto low_byte_is_one = [](const std::u16string& stored) {
        return (ParseLeadingInt(stored) & 0xFF) == 1;
    };
    Bind(std::make_unique<CCheckBinding>(active_, u"announce_active", u"1", u"0", low_byte_is_one));
    Bind(std::make_unique<CCheckBinding>(html_, u"announce_html_enabled", u"1", u"0",
                                         low_byte_is_one));
    Open();
}

// The poster is not set here; Complete fills it in.
void CAnnouncementDlg::PrepareNew(CRecord& row) {
    // A new announcement is published, as HTML, in every forum, from now on and without an end.
    row.SetInt(u"announce_html_enabled", 1);
    row.SetInt(u"announce_active", 1);
    row.SetString(u"announce_forum", u"*");
    row.SetInt(u"announce_start", QDateTime::currentSecsSinceEpoch());
    row.SetInt(u"announce_end", 0);
}

// The order is checked only when both dates are in use, and an end on the same day as the start
// passes even if its time of day is earlier.
bool CAnnouncementDlg::Validate() {
    // Days, not moments: each picker keeps its own time of day.
    if (start_->Tick()->isChecked() && end_->Tick()->isChecked() &&
        end_->Picker()->date() < start_->Picker()->date()) {
        ShowMessage(this,
                    WithValues(ResourceText(kEndBeforeStartString),
                               {end_label_->text(), start_label_->text()}),
                    MessageButtons::kOk, MessageIcon::kWarning);
        end_->Picker()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// An existing announcement keeps its poster, whoever edits it.
void CAnnouncementDlg::Complete(CRecord& row, bool is_new) {
    if (is_new) {
        row.SetInt(u"announce_member_id", NewPoster());
    }
}

void CAnnouncementDlg::BindUnixTime(CCheckedDateEdit* edit, std::u16string column) {
    // The time the picker gives back for the stored one: the stored seconds are kept unless the
    // operator picks another moment.
    auto shown = std::make_shared<qint64>(0);
    // The load function writes the remembered time and the comparison reads it after this method
    // has returned, hence the shared pointer. Remembering the picker's own answer, not the column,
    // keeps any adjustment made by the control from looking like an edit.
    Bind(std::make_unique<CCustomBinding>(
        [edit, column, shown](const CRecord& row) {
            edit->SetUnixTime(row.GetInt64(column));
            *shown = edit->UnixTime();
        },
        [edit, shown] { return edit->UnixTime() != *shown; },
        [edit, column](CRecord& row) { row.SetInt(column, edit->UnixTime()); }));
}

// Makes the selection match the stored text. Entries added for unlisted ids stay in the list, so a
// later call finds them instead of adding them twice.
void CAnnouncementDlg::ShowForums(const std::u16string& stored) {
    forums_->clearSelection();
    for (const int value : AnnouncementForumValues(stored)) {
        QListWidgetItem* found = nullptr;
        for (int row = 0; row < forums_->count() && found == nullptr; ++row) {
            if (forums_->item(row)->data(Qt::UserRole).toInt() == value) {
                found = forums_->item(row);
            }
        }
        if (found == nullptr) {
            // Passing the list to the constructor appends the item and hands its ownership to the
            // list.
            found = new QListWidgetItem(QString::number(value), forums_);
            found->setData(Qt::UserRole, value);
        }
        // Adds to the selection made so far, which relies on the list's extended selection mode.
        found->setSelected(true);
    }
    // Read back from the list, so it has the same order and no duplicates, just as the later
    // comparison will see it.
    shown_forums_ = SelectedForums();
}

// Gives the values in list order, not in the order of clicking, so equal selections compare equal.
std::vector<int> CAnnouncementDlg::SelectedForums() const {
    std::vector<int> forums;
    for (int row = 0; row < forums_->count(); ++row) {
        if (forums_->item(row)->isSelected()) {
            forums.push_back(forums_->item(row)->data(Qt::UserRole).toInt());
        }
    }
    return forums;
}

// Falls back to the operator's own forum account when the search fails as well as when it finds
// nobody.
int CAnnouncementDlg::NewPoster() const {
    CRecordList<CForumMemberRecord> members;
    if (SearchMembers(members, CMemberSearchRecord(kPosterName, u"", false)) && !members.empty()) {
        return members.front().Id();
    }
    return Operator().GetInt(u"forum_uid");
}

void CAnnouncementDlg::InsertTopicRedirect() {
    // A missing setting and an empty one are treated alike.
    const std::u16string host = CSettings().ReadText("ForumHost").value_or(std::u16string());
    if (host.empty()) {
        // "http:///..." would lead nowhere.
        ShowMessage(this, kNoForumHostString, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    // The dialog lives on the stack until the end of this method because its topic id and title
    // are read after it has closed.
    CTopicSearchDlg search(this);
    if (CModalRunner::Run(search) != QDialog::Accepted) {
        return;
    }
    const QString redirect = FromCrLf(TopicRedirectText(host, search.Tid()));
    // The redirect replaces the selection without becoming a step of the body's undo history.
    post_->setUndoRedoEnabled(false);
    // Inserts at the cursor when nothing is selected. Switching the history off has also discarded
    // the earlier undo steps, so undo cannot go back past this point.
    post_->textCursor().insertText(redirect);
    post_->setUndoRedoEnabled(true);
    // The previous title is overwritten, even one the operator has typed.
    title_->setText(search.TopicTitle());
}
