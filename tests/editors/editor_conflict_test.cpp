#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <memory>

#include "articles/news_dlg.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/utf.h"
#include "editor_test.h"
#include "shell/conflict_dlg.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "support/statement_log.h"

namespace {

// Two administrators on one news item: the editor is one, a second connection to the same
// database is the other.
class EditorConflictTest : public EditorTest {
  protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use other_ without
    // checking it.
    void SetUp() override {
        EditorTest::SetUp();
        other_ = TestDatabase::Connect();
        ASSERT_TRUE(other_ != nullptr && other_->IsConnected());
    }

    // The starting values are what the tests tell changes by: title "opened", image N and a
    // content of two lines.
    static int AddNews() {
        return Insert(
            u"insert into news(poster,name,email,title,image,imagefile,newsdate,newskey,posttime,"
            u"fromip,viewnum,publish,content) values(3,'zavu','z@example.com','opened','N','',"
            u"'2026-12-01','key','2026-12-01 21:30:17','10.0.0.1',0,'Y','first\r\nsecond')");
    }

    // What another administrator stores meanwhile.
    void OtherStores(int key, const std::u16string& assignments) {
        // The assignments go into the statement as they are, so the caller writes the quotes.
        // Using other_ keeps this write out of the session the editor saves through.
        ASSERT_TRUE(
            other_->Execute(u"update news set " + assignments + u" where id=" + IntToText(key)));
    }

    // Reads through the editor's session, not through other_.
    static std::u16string Stored(int key, const std::u16string& column) {
        CRecordList<CRecord> rows;
        EXPECT_TRUE(CDbSession::Current().LoadRecordList(
            u"select " + column + u" as v from news where id=" + IntToText(key), rows));
        return rows.empty() ? u"<no row>" : rows.front().GetString(u"v");
    }

    std::unique_ptr<CDbConnection> other_;
};

// title_after is "theirs" for going back to editing as well, because the other's write is already
// in the row and the editor adds nothing.
struct ConflictChoice {
    const char* name;
    int button;
    bool saved;
    const char16_t* title_after;
};

TEST_F(EditorConflictTest, AFieldBothChangedIsShownAndSettledByTheOperatorsChoice) {
    const ConflictChoice choices[] = {
        {"keep mine", CConflictDlg::kKeepMineId, true, u"mine"},
        {"take theirs", CConflictDlg::kTakeTheirsId, true, u"theirs"},
        {"back to editing", CConflictDlg::kBackId, false, u"theirs"},
    };
    for (const ConflictChoice& choice : choices) {
        SCOPED_TRACE(choice.name);
        const int key = AddNews();
        CNewsDlg editor(key);
        // Together with the two edits below this gives one save three kinds of field: the title
        // changed by both, the content by the other alone and the image by this operator alone.
        OtherStores(key, u"title='theirs', content='their\ncontent'");
        SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine"));
        FindControl<QCheckBox>(&editor, CNewsDlg::kImageId)->setChecked(true);

        QStringList shown;
        // A failed ASSERT leaves this callback only and not the test; shown then lacks its four
        // texts and the size check after accept() stops the test.
        CModalRunner::Then([&shown, &choice](QDialog& dialog) {
            const QTableWidget* table = FindControl<QTableWidget>(&dialog, CConflictDlg::kTableId);
            ASSERT_TRUE(table != nullptr);
            ASSERT_EQ(table->rowCount(), 1) << "only the field both changed";
            for (int column = 0; column < table->columnCount(); ++column) {
                shown << table->item(0, column)->text();
            }
            QTest::mouseClick(FindControl<QPushButton>(&dialog, choice.button), Qt::LeftButton);
        });
        editor.accept();
        EXPECT_EQ(CModalRunner::Unexpected(), 0);
        ASSERT_EQ(shown.size(), 4);
        EXPECT_EQ(shown, (QStringList{"标题", "opened", "theirs", "mine"}));

        EXPECT_EQ(editor.result() == QDialog::Accepted, choice.saved);
        EXPECT_EQ(Stored(key, u"title"), choice.title_after);
        // The other's change of a field this operator left alone is kept whatever the choice,
        // and this operator's change of a field the other left alone is written with the save.
        EXPECT_EQ(Stored(key, u"content"), u"their\ncontent");
        // Going back withholds the whole save, so the image keeps its N although nobody else
        // touched it.
        EXPECT_EQ(Stored(key, u"image"), choice.saved ? u"Y" : u"N");
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'\n').toStdString();
        if (!choice.saved) {
            EXPECT_EQ(Text(&editor, CNewsDlg::kTitleId), QStringLiteral("mine"))
                << "back to editing keeps the operator's text";
        }
    }
}

TEST_F(EditorConflictTest, ChangesThatDoNotCollideSaveWithoutAQuestionOrAnExtraStatement) {
    struct Case {
        const char* name;
        const char16_t* other;
        const char16_t* title_after;
        // The changed field written in one statement that checks it is as opened; when the
        // check fails, the row is read, and nothing is left to write when it already holds the
        // operator's values.
        std::size_t statements;
    } cases[] = {
        {"nobody else changed it", nullptr, u"mine", 1},
        {"another field changed", u"content='their content'", u"mine", 1},
        {"the same value stored", u"title='mine', viewnum=7", u"mine", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int key = AddNews();
        CNewsDlg editor(key);
        if (c.other != nullptr) {
            OtherStores(key, c.other);
        }
        SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine"));
        const StatementLog log;
        editor.accept();
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        EXPECT_EQ(CModalRunner::Unexpected(), 0) << "no question";
        EXPECT_EQ(log.All().size(), c.statements);
        EXPECT_EQ(Stored(key, u"title"), c.title_after);
        if (c.other != nullptr && std::u16string(c.other).starts_with(u"content")) {
            EXPECT_EQ(Stored(key, u"content"), u"their content");
        }
    }
}

TEST_F(EditorConflictTest, ASaveThatCannotReachTheServerSaysSoInsteadOfBlamingTheData) {
    const int key = AddNews();
    CNewsDlg editor(key);
    SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine"));
    // The link is gone and the server cannot be reached (nothing listens on port 1).
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", 1);
    editor.accept();
    EXPECT_NE(editor.result(), QDialog::Accepted);
    EXPECT_EQ(Messages(), QStringList{ResourceText(906)});

    // Through SSH, the message also names the SSH host: the silence may be its.
    CMessageScript::Shown().clear();
    CSettings().WriteText("SshHost", u"nowhere.invalid");
    CDbSession::Reset();
    CDbSession::SetServer(u"127.0.0.1", 1);
    editor.accept();
    CSettings().WriteText("SshHost", u"");
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(ResourceText(906))) << Messages()[0].toStdString();
    EXPECT_TRUE(Messages()[0].contains(WithValues(ResourceText(4020), {"nowhere.invalid"})))
        << Messages()[0].toStdString();
}

// A refused save names its cause: the news item's own message when the values are at fault, the
// other transaction when one held the row.
TEST_F(EditorConflictTest, ARefusedSaveNamesItsCause) {
    const int key = AddNews();
    // A site whose content column is short: a longer text is refused by the session's strict
    // mode (a multi-line field is not cut to its column).
    ASSERT_TRUE(
        CDbSession::Current().Execute(u"alter table news modify content varchar(20) not null"));
    {
        CNewsDlg editor(key);
        FindControl<QPlainTextEdit>(&editor, CNewsDlg::kContentId)
            ->setPlainText(QString(30, QChar(u'x')));
        editor.accept();
        EXPECT_NE(editor.result(), QDialog::Accepted);
        EXPECT_EQ(Messages(), QStringList{ResourceText(940)}) << "the news item's own message";
        editor.reject();
    }
    CMessageScript::Shown().clear();
    {
        CNewsDlg editor(key);
        SetText(&editor, CNewsDlg::kTitleId, QStringLiteral("mine"));
        // Another administrator's transaction holds the row; the console waits a second for it.
        ASSERT_TRUE(CDbSession::Current().Execute(u"set session innodb_lock_wait_timeout=1"));
        ASSERT_TRUE(other_->Execute(u"start transaction"));
        CDbResult held =
            other_->Query(u"select id from news where id=" + IntToText(key) + u" for update");
        held.Release();
        editor.accept();
        ASSERT_TRUE(other_->Execute(u"rollback"));
        EXPECT_NE(editor.result(), QDialog::Accepted);
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].startsWith(ResourceText(945).section(QStringLiteral("（"), 0, 0)))
            << Messages()[0].toStdString();
        EXPECT_EQ(Stored(key, u"title"), u"opened");
        // The text is kept: once the other is done, the same 保存 goes through.
        CMessageScript::Shown().clear();
        editor.accept();
        EXPECT_EQ(editor.result(), QDialog::Accepted) << Messages().join(u'\n').toStdString();
        EXPECT_EQ(Stored(key, u"title"), u"mine");
    }
}

}  // namespace
