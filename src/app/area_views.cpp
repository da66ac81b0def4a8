#include "shell/view_registry.h"

#include "admins/admin_records.h"
#include "admins/admin_view.h"
#include "admins/password_dlg.h"
#include "articles/article_record.h"
#include "articles/article_view.h"
#include "articles/news_record.h"
#include "articles/news_view.h"
#include "articles/recent_keywords.h"
#include "data/table_registry.h"
#include "forum/announcement_record.h"
#include "forum/announcement_view.h"
#include "forum/forum_names.h"
#include "forum/friend_link_record.h"
#include "forum/friend_link_view.h"
#include "forum/member_search_dlg.h"
#include "music/album_view.h"
#include "music/disk_record.h"
#include "music/song_category_view.h"
#include "music/song_record.h"
#include "photos/parent_category.h"
#include "photos/photo_record.h"
#include "photos/photo_view.h"
#include "polls/poll_option_record.h"
#include "polls/poll_record.h"
#include "polls/poll_view.h"
#include "shell/history_view.h"
#include "shell/main_frame.h"
#include "shell/member_chooser.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "stars/star_record.h"
#include "stars/star_template_view.h"
#include "stars/star_view.h"

namespace {

template <typename Record>
void RegisterTable() {
    CTableRegistry::Register(Record().TableName(), [](std::int64_t key) {
        return std::make_unique<Record>(static_cast<int>(key));
    });
}

// The tables whose recorded changes the history can take back.
void RegisterTables() {
    RegisterTable<CUserRecord>();
    RegisterTable<CNewsRecord>();
    RegisterTable<CArticleRecord>();
    RegisterTable<CDiskRecord>();
    RegisterTable<CSongRecord>();
    RegisterTable<CStarRecord>();
    RegisterTable<CPhotoRecord>();
    RegisterTable<CPollRecord>();
    RegisterTable<CPollOptionRecord>();
    RegisterTable<CAnnouncementRecord>();
    RegisterTable<CFriendLinkRecord>();
}

}  // namespace

void RegisterSessionLookups() {
    CSessionPrefetch::Register("recent news keywords", &CRecentKeywords::ReadAhead);
    CSessionPrefetch::Register("forum names", &ReadForumNamesAhead);
    CSessionPrefetch::Register("photo categories", &ReadCategoriesAhead);
}

// Each area adds its views and command actions here as they are written.
void RegisterAreaViews() {
    RegisterTables();
    RegisterSessionLookups();
    CViewRegistry::RegisterAction(CMainFrame::kChangePassword, [](QWidget* owner) {
        CPasswordDlg dialog(Operator().GetInt(u"id"), false, owner);
        CModalRunner::Run(dialog);
    });
    CMemberChooser::Set([](QWidget* owner, CMemberChooser::Member& chosen) {
        CMemberSearchDlg search(owner);
        if (CModalRunner::Run(search) != QDialog::Accepted) {
            return false;
        }
        chosen = {search.MemberId(), search.MemberName()};
        return true;
    });
    CViewRegistry::Register(CAlbumView::kCommand, [] { return std::make_unique<CAlbumView>(); });
    for (const SongCategoryConfig& config : CSongCategoryView::Configurations()) {
        CViewRegistry::Register(config.command,
                                [config] { return std::make_unique<CSongCategoryView>(config); });
    }
    for (const ArticleViewConfig& config : CArticleView::Configurations()) {
        CViewRegistry::Register(config.command,
                                [config] { return std::make_unique<CArticleView>(config); });
    }
    CViewRegistry::Register(CNewsView::kCommand, [] { return std::make_unique<CNewsView>(); });
    CViewRegistry::Register(CPollView::kCommand, [] { return std::make_unique<CPollView>(); });
    CViewRegistry::Register(CAdminView::kCommand, [] { return std::make_unique<CAdminView>(); });
    CViewRegistry::Register(CAnnouncementView::kCommand,
                            [] { return std::make_unique<CAnnouncementView>(); });
    CViewRegistry::Register(CFriendLinkView::kCommand,
                            [] { return std::make_unique<CFriendLinkView>(); });
    CViewRegistry::Register(CStarView::kCommand, [] { return std::make_unique<CStarView>(); });
    CViewRegistry::Register(CStarTemplateView::kCommand,
                            [] { return std::make_unique<CStarTemplateView>(); });
    CViewRegistry::Register(CPhotoView::kCommand, [] { return std::make_unique<CPhotoView>(); });
    CViewRegistry::Register(CHistoryView::kCommand,
                            [] { return std::make_unique<CHistoryView>(); });
}
