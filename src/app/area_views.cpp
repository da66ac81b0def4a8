/*
 * Fills the registries through which the shell and data layers reach the areas' records, editors
 * and views without naming their classes. Each entry pairs a table name, class name or command
 * with a function that makes the object when it is called. RunApplication calls RegisterAreaViews
 * once, before the first log-in, and the entries stay in use when an operator logs in again. The
 * functions therefore look up what depends on the operator when they run, and must not keep
 * references to locals of the registering code.
 */
#include "shell/view_registry.h"

#include "admins/admin_dlg.h"
#include "admins/admin_records.h"
#include "admins/admin_view.h"
#include "admins/password_dlg.h"
#include "articles/article_dlg.h"
#include "articles/article_record.h"
#include "articles/article_view.h"
#include "articles/news_dlg.h"
#include "articles/news_record.h"
#include "articles/news_view.h"
#include "articles/recent_keywords.h"
#include "data/table_registry.h"
#include "forum/announcement_dlg.h"
#include "forum/announcement_record.h"
#include "forum/announcement_view.h"
#include "forum/friend_link_dlg.h"
#include "forum/forum_names.h"
#include "forum/friend_link_record.h"
#include "forum/friend_link_view.h"
#include "forum/member_search_dlg.h"
#include "music/album_dlg.h"
#include "music/album_view.h"
#include "music/disk_record.h"
#include "music/song_category_view.h"
#include "music/song_dlg.h"
#include "music/song_record.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "photos/parent_category.h"
#include "photos/photo_record.h"
#include "photos/photo_view.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "polls/poll_option_record.h"
#include "polls/poll_record.h"
#include "polls/poll_view.h"
#include "shell/editor_reopener.h"
#include "shell/history_view.h"
#include "shell/main_frame.h"
#include "shell/member_chooser.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "stars/star_dlg.h"
#include "stars/star_record.h"
#include "stars/star_template_view.h"
#include "stars/star_view.h"

namespace {

// A default-made Record is asked for its table name, so the name stays in the record class alone.
// Record needs both a default constructor and one taking an int key; the registry's 64-bit key is
// narrowed to that int.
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

// How an editor is opened again for the drafts it leaves behind: from its key, and from the
// values it was opened with besides (RememberOpenedWith), in their order.
using MakeEditor = std::function<std::unique_ptr<CRecordEditor>(
    int key, const std::vector<int>& params, QWidget* owner)>;

// Wraps an editor's maker for the registry, under the class name Qt's meta-object gives. Editor
// needs its own Q_OBJECT: without it the name would be the base class's, and editors would share
// one entry. kParams is the number of remembered values the maker reads.
template <typename Editor, std::size_t kParams>
void RegisterReopener(MakeEditor make) {
    CEditorReopener::Register(Editor::staticMetaObject.className(),
                              [make](std::int64_t key, const std::vector<std::int64_t>& params,
                                     QWidget* owner) -> std::unique_ptr<CRecordEditor> {
                                  // Checked before the maker runs, which lets the makers below
                                  // index p without a check of their own. A draft with two values
                                  // for an editor registered with three gives no editor.
                                  if (params.size() != kParams) {
                                      return nullptr;
                                  }
                                  std::vector<int> values;
                                  for (const std::int64_t param : params) {
                                      values.push_back(static_cast<int>(param));
                                  }
                                  return make(static_cast<int>(key), values, owner);
                              });
}

// An editor opened by its key alone.
template <typename Editor>
void RegisterReopener() {
    // Zero parameters are demanded here, not merely ignored: a draft that carries any value is
    // turned down by the count check.
    RegisterReopener<Editor, 0>([](int key, const std::vector<int>&, QWidget* owner) {
        return std::make_unique<Editor>(key, owner);
    });
}

void RegisterReopeners() {
    RegisterReopener<CNewsDlg>();
    RegisterReopener<CAdminDlg>();
    RegisterReopener<CAnnouncementDlg>();
    RegisterReopener<CAlbumDlg>();
    RegisterReopener<CStarDlg>();
    RegisterReopener<CPollDlg>();
    // The key is this constructor's second argument, after the first remembered value. Key 12 with
    // values 3, 0, 7 opens CArticleDlg(3, 12, 0, 7, owner). All are plain ints, so the compiler
    // would not notice two of them swapped.
    RegisterReopener<CArticleDlg, 3>([](int key, const std::vector<int>& p, QWidget* owner) {
        return std::make_unique<CArticleDlg>(p[0], key, p[1], p[2], owner);
    });
    // The key stands second here too: key 12 with values 4, 9 opens CSongDlg(4, 12, 9, owner). The
    // four editors after this one take the key first.
    RegisterReopener<CSongDlg, 2>([](int key, const std::vector<int>& p, QWidget* owner) {
        return std::make_unique<CSongDlg>(p[0], key, p[1], owner);
    });
    RegisterReopener<CFriendLinkDlg, 1>([](int key, const std::vector<int>& p, QWidget* owner) {
        return std::make_unique<CFriendLinkDlg>(key, p[0], owner);
    });
    RegisterReopener<CPhotoCategoryDlg, 1>([](int key, const std::vector<int>& p, QWidget* owner) {
        return std::make_unique<CPhotoCategoryDlg>(key, p[0], owner);
    });
    RegisterReopener<CPhotoAlbumDlg, 1>([](int key, const std::vector<int>& p, QWidget* owner) {
        return std::make_unique<CPhotoAlbumDlg>(key, p[0], owner);
    });
    RegisterReopener<CPollOptionDlg, 1>([](int key, const std::vector<int>& p, QWidget* owner) {
        return std::make_unique<CPollOptionDlg>(key, p[0], owner);
    });
    // The template is edited in a view of the main window, opened beside the list of drafts.
    CEditorReopener::RegisterRestore(
        CStarTemplateView::staticMetaObject.className(),
        [](const CEditDraft& draft, const std::filesystem::path& file, QWidget* owner) {
            // Climbs from the owner itself through its parents and stops at the first main frame.
            // A null owner, or one with no frame above it, leaves frame null, and the draft is
            // reported as not opened.
            CMainFrame* frame = nullptr;
            for (QWidget* widget = owner; widget != nullptr && frame == nullptr;
                 widget = widget->parentWidget()) {
                frame = qobject_cast<CMainFrame*>(widget);
            }
            if (frame == nullptr) {
                return CEditorReopener::Opened::kNot;
            }
            // The draft is put back while the view is still held here, because OpenView takes the
            // pointer over and view is empty afterwards.
            auto view = std::make_unique<CStarTemplateView>();
            view->RestoreDraft(draft, file);
            frame->OpenView(std::move(view));
            return CEditorReopener::Opened::kBeside;
        });
}

}  // namespace

// The functions are handed over by address, not called: at this point of the start-up no operator
// has logged in.
void RegisterSessionLookups() {
    CSessionPrefetch::Register("recent news keywords", &CRecentKeywords::ReadAhead);
    CSessionPrefetch::Register("forum names", &ReadForumNamesAhead);
    CSessionPrefetch::Register("photo categories", &ReadCategoriesAhead);
}

// Each area adds its views and command actions here as they are written.
void RegisterAreaViews() {
    RegisterTables();
    RegisterReopeners();
    RegisterSessionLookups();
    // The operator's id is read when the command is chosen, not at registration, so after another
    // log-in the dialog changes the new operator's password. The false keeps the old password
    // asked for and checked.
    CViewRegistry::RegisterAction(CMainFrame::kChangePassword, [](QWidget* owner) {
        CPasswordDlg dialog(Operator().GetInt(u"id"), false, owner);
        CModalRunner::Run(dialog);
    });
    // Returns true with chosen filled in, or false with chosen left as the caller had it when the
    // search is not accepted. The id and name are taken while the dialog still exists.
    CMemberChooser::Set([](QWidget* owner, CMemberChooser::Member& chosen) {
        CMemberSearchDlg search(owner);
        if (CModalRunner::Run(search) != QDialog::Accepted) {
            return false;
        }
        chosen = {search.MemberId(), search.MemberName()};
        return true;
    });
    CViewRegistry::Register(CAlbumView::kCommand, [] { return std::make_unique<CAlbumView>(); });
    // One view class serves several commands, one for each configuration. The lambda captures
    // config by value because it is called long after the loop's reference has ended; the article
    // views below do the same.
    for (const SongCategoryConfig& config : CSongCategoryView::Configurations()) {
        CViewRegistry::Register(config.command,
                                [config] { return std::make_unique<CSongCategoryView>(config); });
    }
    for (const ArticleViewConfig& config : CArticleView::Configurations()) {
        CViewRegistry::Register(config.command,
                                [config] { return std::make_unique<CArticleView>(config); });
    }
    // Each call makes a new view and hands its ownership to the caller, so nothing is kept here
    // between two openings.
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
