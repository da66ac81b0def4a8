#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <string>

#include "app/login_dlg.h"
#include "articles/news_dlg.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/manage_view.h"
#include "shell/menu_tree.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/view_registry.h"
#include "support/galera_cluster.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

namespace {

// The login and an editor's save against the private Galera cluster, with the deployment values
// of a site whose database is that cluster.
class ClusterLoginTest : public ::testing::Test, protected WidgetTestHelpers {
  protected:
    void SetUp() override {
        ASSERT_TRUE(CGaleraCluster::Prepare());
        environment_ =
            std::make_unique<ScopedEnvironment>("VENLORA_CONFIG_DIR", config_.Path().string());
        CSettings settings(config_.Path());
        settings.WriteText("DatabaseName", CGaleraCluster::Database());
        settings.WriteText("DatabaseAccount", CGaleraCluster::Account());
        settings.WriteText("DatabasePassword", CGaleraCluster::Password());
        settings.WriteText("DefaultServer", u"127.0.0.1");
        settings.WriteText("DatabaseTls", u"off");
        const auto db = CGaleraCluster::Open(0);
        ASSERT_TRUE(db->Execute(u"delete from users where name='zavu'"));
        ASSERT_TRUE(db->Execute(
            u"insert into users(name,password,sex,power) values('zavu','Secret','M',-1)"));
        CDbSession::Reset();
        BeginScripts();
    }
    void TearDown() override {
        EndScripts();
        CDbSession::Reset();
        CGaleraCluster::RestoreFirstNode();
        environment_.reset();
    }
    void Servers(const std::u16string& servers) {
        CSettings(config_.Path()).WriteText("DatabaseServers", servers);
    }
    // A log-in typed on the cluster's first node.
    static void LogIn(CLoginDlg& dialog) {
        const CDbEndpoint& first = CGaleraCluster::Nodes()[0];
        FindControl<QLineEdit>(&dialog, CLoginDlg::kUserId)->setText(QStringLiteral("zavu"));
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPasswordId)->setText(QStringLiteral("Secret"));
        FindControl<QComboBox>(&dialog, CLoginDlg::kServerId)->setEditText(ToQString(first.host));
        FindControl<QLineEdit>(&dialog, CLoginDlg::kPortId)->setText(QString::number(first.port));
        dialog.accept();
    }

    TemporaryFolder config_;
    std::unique_ptr<ScopedEnvironment> environment_;
};

TEST_F(ClusterLoginTest, ANodeOutsideItsClusterIsNamedAtLoginAndPassedOverForTheNextListed) {
    ASSERT_TRUE(CGaleraCluster::Run("isolate", 1));
    {
        // Only the node typed: the message names it, not the name or password.
        CLoginDlg dialog;
        LogIn(dialog);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        const CDbEndpoint& first = CGaleraCluster::Nodes()[0];
        EXPECT_EQ(Messages(),
                  QStringList{WithValues(ResourceText(409),
                                         {ToQString(first.host), QString::number(first.port)})});
    }
    CMessageScript::Shown().clear();
    CDbSession::Reset();
    // The site lists its nodes: the log-in goes on with the second, and so does the session.
    Servers(CGaleraCluster::ServersFrom(0));
    CLoginDlg dialog;
    LogIn(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
    const CDbEndpoint& second = CGaleraCluster::Nodes()[1];
    EXPECT_EQ(CDbSession::ServerInUse(), second.host + u":" + IntToText(second.port));

    // Every view reads its lists through that node, none fails.
    RegisterAreaViewsOnce();
    int views = 0;
    const CMenuTree menu = CMenuTree::MainMenu();
    for (const MenuEntry& entry : menu.Entries()) {
        for (const MenuItem& item : entry.items) {
            if (item.command == 0 || !CViewRegistry::Has(item.command)) {
                continue;
            }
            SCOPED_TRACE(ToUtf8(item.text));
            const std::unique_ptr<CManageView> view = Open(item.command);
            ASSERT_TRUE(view != nullptr);
            WaitForFill(view.get());
            ++views;
        }
    }
    EXPECT_GE(views, 23);
    for (const QString& failure : {ResourceText(300), ResourceText(301)}) {
        EXPECT_FALSE(Messages().contains(failure)) << Messages().join(u'\n').toStdString();
    }

    // An editor's changed save through that node shows on the others.
    const auto third = CGaleraCluster::Open(2);
    ASSERT_TRUE(third->Execute(u"insert into news(title,content) values('opened','c')"));
    const int key = third->InsertId();
    SetOperator(CRecord());
    CNewsDlg editor(key);
    SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine"));
    editor.accept();
    EXPECT_EQ(editor.result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
    CRecordList<CRecord> rows;
    ASSERT_TRUE(third->LoadRecordList(u"select title from news where id=" + IntToText(key), rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().GetString(u"title"), u"mine");
}

}  // namespace
