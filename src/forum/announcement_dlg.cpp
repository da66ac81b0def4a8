#include "forum/announcement_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <vector>

#include "admins/operator_record.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/save_record.h"
#include "data/settings.h"
#include "forum/announcement_forums.h"
#include "forum/checked_date_edit.h"
#include "forum/edited_text.h"
#include "forum/forum_records.h"
#include "forum/topic_redirect.h"
#include "forum/topic_search_dlg.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSaveFailed = 139;

}  // namespace

CAnnouncementDlg::CAnnouncementDlg(int announce_id, QWidget* owner)
    : QDialog(owner),
      announce_id_(announce_id),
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
    fields->addWidget(label(u"标题"), 0, 0);
    fields->addWidget(title_, 0, 1, 1, 3);
    fields->addWidget(label(u"内容"), 1, 0, Qt::AlignTop);
    fields->addWidget(post_, 1, 1, 1, 3);
    fields->addWidget(label(u"放置分论坛"), 2, 0, Qt::AlignTop);
    fields->addWidget(forums_, 2, 1, 1, 3);
    fields->addWidget(label(u"开始日期"), 3, 0);
    fields->addWidget(start_, 3, 1);
    fields->addWidget(label(u"结束日期"), 3, 2);
    fields->addWidget(end_, 3, 3);
    fields->addWidget(label(u"开始日期和结束日期留空则不使用"), 4, 1, 1, 3);
    auto* flags = new QHBoxLayout;
    flags->addWidget(html_);
    flags->addWidget(active_);
    flags->addStretch();
    flags->addWidget(redirect);
    fields->addLayout(flags, 5, 1, 1, 3);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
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
    if (announce_id_ == 0) {
        // A new announcement is published, as HTML, from now on and without an end.
        html_->setChecked(true);
        active_->setChecked(true);
        end_->SetValue(std::nullopt);
    } else {
        Load();
    }
}

void CAnnouncementDlg::Load() {
    CAnnouncementRecord announcement(announce_id_);
    if (!CDbSession::Current().LoadRecord(announcement)) {
        return;
    }
    title_->setText(ToQString(announcement.GetString(u"announce_title")));
    loaded_post_ = announcement.GetString(u"announce_post");
    post_->setPlainText(FromCrLf(loaded_post_));
    start_->SetUnixTime(announcement.GetInt(u"announce_start"));
    end_->SetUnixTime(announcement.GetInt(u"announce_end"));
    active_->setChecked((announcement.GetInt(u"announce_active") & 0xFF) == 1);
    html_->setChecked((announcement.GetInt(u"announce_html_enabled") & 0xFF) == 1);
    for (const int value : AnnouncementForumValues(announcement.GetString(u"announce_forum"))) {
        for (int row = 0; row < forums_->count(); ++row) {
            if (forums_->item(row)->data(Qt::UserRole).toInt() == value) {
                forums_->item(row)->setSelected(true);
                break;
            }
        }
    }
}

int CAnnouncementDlg::NewPoster() const {
    CRecordList<CForumMemberRecord> members;
    if (SearchMembers(members, CMemberSearchRecord(kPosterName, u"", false)) && !members.empty()) {
        return members.front().Id();
    }
    return Operator().GetInt(u"forum_uid");
}

void CAnnouncementDlg::accept() {
    CDbConnection& db = CDbSession::Current();
    CAnnouncementRecord announcement(announce_id_);
    if (announce_id_ != 0) {
        db.LoadRecord(announcement);
    }
    announcement.SetString(u"announce_title", ToU16(title_->text()));
    announcement.SetString(u"announce_post", EditedText(post_->toPlainText(), loaded_post_));
    announcement.SetInt(u"announce_start", start_->UnixTime());
    announcement.SetInt(u"announce_end", end_->UnixTime());
    announcement.SetInt(u"announce_active", active_->isChecked() ? 1 : 0);
    announcement.SetInt(u"announce_html_enabled", html_->isChecked() ? 1 : 0);
    std::vector<int> forums;
    for (int row = 0; row < forums_->count(); ++row) {
        if (forums_->item(row)->isSelected()) {
            forums.push_back(forums_->item(row)->data(Qt::UserRole).toInt());
        }
    }
    announcement.SetString(u"announce_forum", AnnouncementForumText(forums));

    if (announce_id_ == 0) {
        announcement.SetInt(u"announce_member_id", NewPoster());
    }
    if (!SaveRecord(db, announcement, announce_id_)) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    QDialog::accept();
}

void CAnnouncementDlg::InsertTopicRedirect() {
    CTopicSearchDlg search(this);
    if (CModalRunner::Run(search) != QDialog::Accepted) {
        return;
    }
    const std::u16string host = CSettings().ReadText("ForumHost").value_or(std::u16string());
    const QString redirect = FromCrLf(TopicRedirectText(host, search.Tid()));
    // The redirect replaces the selection without becoming a step of the body's undo history.
    post_->setUndoRedoEnabled(false);
    post_->textCursor().insertText(redirect);
    post_->setUndoRedoEnabled(true);
    title_->setText(search.TopicTitle());
}
