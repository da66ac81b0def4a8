#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <string>

#include "data/reader_link.h"
#include "data/session_prefetch.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/menu_tree.h"
#include "shell/view_registry.h"
#include "shell_test.h"
#include "support/statement_log.h"

namespace {

// Rows that the server stores otherwise than an update writes them, known by the editor's read
// of the row: a song names its album and an administrator his forum member (columns of other
// tables), an article's time is typed as free text. After a changed save their line is read back,
// one statement more; any other line is made from the row written.
std::size_t ReadBackAfterSave(const std::u16string& editor_read) {
    for (const char16_t* select :
         {u"from songs,disks", u"from users as u left join ibf_members", u"from article where"}) {
        if (editor_read.find(select) != std::u16string::npos) {
            return 1;
        }
    }
    return 0;
}

// Every view of the menu against the round trips its actions may cost, counted from the server's
// own log: with the readers' link open (it is opened beside the session's at log-in), a view's
// first lines cost 1 statement, and so does 刷新 (what a view shows of other tables, the forums'
// names of the announcements, is read ahead at log-in with what every editor needs); an edit
// left unchanged 1, one saved untouched 2, one saved with a change 3 (the editor's read, the row
// read again for the conflict check, then written; the line is made from the row written), a
// delete 2.
class ViewRoundTripsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        RegisterAreaViewsOnce();
    }
    // The commands of the menu that open a view.
    static std::vector<std::pair<int, std::u16string>> ViewCommands() {
        std::vector<std::pair<int, std::u16string>> commands;
        const CMenuTree menu = CMenuTree::MainMenu();
        for (const MenuEntry& entry : menu.Entries()) {
            for (const MenuItem& item : entry.items) {
                if (item.command != 0 && CViewRegistry::Has(item.command)) {
                    commands.emplace_back(item.command, item.text);
                }
            }
        }
        return commands;
    }
};

TEST_F(ViewRoundTripsTest, ListsEditsAndDeletesStayWithinTheirBudgets) {
    // A row for the views that list every row of their table.
    for (const char16_t* insert :
         {u"insert into users(name) values('u')", u"insert into star(name) values('s')",
          u"insert into votes(name) values('v')", u"insert into disks(name) values('d')",
          u"insert into ibf_announcements(announce_title) values('a')",
          // A single and a programme: lines stored otherwise than written.
          u"insert ignore into disks(id,name) values(20,'singles')",
          u"insert into songs(diskid,name) values(20,'s')",
          u"insert into article(type,title) values(22,'p')"}) {
        ASSERT_TRUE(CDbSession::Current().Execute(insert)) << ToUtf8(insert);
    }
    // What a log-in reads ahead on the readers' link: the column lengths, the forums' names.
    CReaderLink::OpenBeside(CDbSession::Login());
    CSessionPrefetch::Begin(CDbSession::Login());
    ASSERT_TRUE(QTest::qWaitFor([] { return !CReaderLink::Busy(); }, 20000));
    const auto commands = ViewCommands();
    ASSERT_GE(commands.size(), 23u);
    int deleted = 0;
    int edited = 0;
    int changed = 0;
    std::size_t read_back = 0;
    std::size_t reading = 0;
    for (const auto& [command, text] : commands) {
        SCOPED_TRACE(ToUtf8(text));
        // The readers' link, as log-in leaves it.
        Open(command).reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::unique_ptr<CManageView> view;
        {
            const StatementLog log;
            view = Open(command);
            ASSERT_TRUE(view != nullptr);
            const auto sent = log.All();
            // None for a view with nothing to ask yet (no year chosen, no album of its kind) or
            // that reads no table of the site.
            EXPECT_LE(sent.size(), 1u) << "first lines:" << StatementLog::Listed(sent);
            reading += sent.size();
        }
        const StatementLog log;
        view->Refresh();
        WaitForFill(view.get());
        {
            const auto sent = log.All();
            EXPECT_LE(sent.size(), 1u) << "refresh:" << StatementLog::Listed(sent);
        }
        if (view->List() == nullptr) {
            continue;
        }
        // An edit left without a change costs the editor's read of the row: the line is rewritten
        // from it; saved untouched, the row is read once more and nothing is written.
        if (view->List()->Lines().rowCount() > 0 && FindControl(view.get(), 1006) != nullptr) {
            enum class Save { kNone, kUntouched, kChanged };
            struct Edit {
                const char* name;
                Save save;
                std::size_t budget;
            };
            for (const Edit& edit :
                 {Edit{"left", Save::kNone, 1}, Edit{"saved untouched", Save::kUntouched, 2},
                  Edit{"saved changed", Save::kChanged, 2}}) {
                SCOPED_TRACE(edit.name);
                const StatementLog editing;
                bool typed = false;
                CModalRunner::Then([save = edit.save, &typed](QDialog& dialog) {
                    if (save == Save::kNone) {
                        dialog.reject();
                        return;
                    }
                    if (save == Save::kChanged) {
                        typed = AppendToFirstField(dialog);
                    }
                    dialog.accept();
                });
                view->EditRow(0);
                const auto sent = editing.All();
                if (edit.save == Save::kChanged && typed) {
                    // Written once, and exactly the budget: a line read back where the row is
                    // stored as written fails here, and so does one left unread where it is not.
                    ASSERT_FALSE(sent.empty());
                    EXPECT_EQ(StatementLog::CountContaining(sent, u"update "), 1u)
                        << StatementLog::Listed(sent);
                    EXPECT_EQ(sent.size(), edit.budget + ReadBackAfterSave(sent.front()))
                        << "edit:" << StatementLog::Listed(sent);
                    ++changed;
                    read_back += ReadBackAfterSave(sent.front());
                } else {
                    EXPECT_LE(sent.size(), edit.budget) << "edit:" << StatementLog::Listed(sent);
                }
                EXPECT_GT(view->List()->Lines().rowCount(), 0);
                ++edited;
            }
        }
        // The row read for the history, then deleted.
        QWidget* remove = FindControl(view.get(), 1007);
        if (view->List()->Lines().rowCount() > 0 && remove != nullptr && remove->isVisible()) {
            view->List()->SelectRow(0);
            const StatementLog deleting;
            CMessageScript::Answer(MessageAnswer::kYes);
            view->DeleteSelectedRow();
            const auto sent = deleting.All();
            EXPECT_LE(sent.size(), 2u) << "delete:" << StatementLog::Listed(sent);
            EXPECT_EQ(StatementLog::CountContaining(sent, u"delete from"), 1u)
                << StatementLog::Listed(sent);
            ++deleted;
        }
    }
    EXPECT_GE(deleted, 4);
    EXPECT_GE(edited, 8);
    EXPECT_GE(changed, 6);
    EXPECT_GE(read_back, 3) << "an administrator, a single and a programme";
    EXPECT_GE(reading, 15u) << "views that read their lines";
}

}  // namespace
