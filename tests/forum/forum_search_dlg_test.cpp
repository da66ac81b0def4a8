#include <QDateTimeEdit>

#include "forum/member_search_dlg.h"
#include "forum/topic_search_dlg.h"
#include "forum_view_test.h"

namespace {

class MemberSearchDlgTest : public ForumViewTest {
  protected:
    void SetUp() override {
        ForumViewTest::SetUp();
        AddMember(1, u"ab", u"ab@mail.example");
        AddMember(2, u"xaby", u"xaby@other.example");
        AddMember(3, u"cab", u"cab@mail.example");
        AddMember(4, u"o'neil", u"oneil@mail.example");
        AddMember(5, u"zed", u"zed@web.example");
    }

    static QStringList Find(const QString& name, const QString& email) {
        CMemberSearchDlg dialog;
        SetText(&dialog, CMemberSearchDlg::kNameId, name);
        SetText(&dialog, CMemberSearchDlg::kEmailId, email);
        Click(&dialog, CMemberSearchDlg::kSearchId);
        return Column(dialog.Members(), 0);
    }
};

TEST_F(MemberSearchDlgTest, FieldsAreContainedTextsThatMustBothMatch) {
    struct Case {
        const char* name;
        const char* email;
        QStringList found;
    };
    const Case cases[] = {
        {"", "", {"ab", "xaby", "cab", "o'neil", "zed"}},
        {"ab", "", {"ab", "xaby", "cab"}},
        {"ab", "mail", {"ab", "cab"}},
        {"", "WEB", {"zed"}},  // the server's comparison ignores letter case
        {"o'n", "", {"o'neil"}},
        {"x%y", "", {"xaby"}},  // % and _ keep their pattern meaning
        {"_e", "", {"o'neil", "zed"}},
        {"nobody", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.name, c.email), c.found) << c.name << " / " << c.email;
    }
}

TEST_F(MemberSearchDlgTest, ListShowsNameAndMailAndStartsEmpty) {
    CMemberSearchDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("论坛用户查询"));
    EXPECT_EQ(Titles(dialog.Members()), (QStringList{"用户名", "邮件"}));
    EXPECT_EQ(dialog.Members()->Lines().rowCount(), 0);
    SetText(&dialog, CMemberSearchDlg::kEmailId, "mail");
    Click(&dialog, CMemberSearchDlg::kSearchId);
    EXPECT_EQ(Line(dialog.Members(), 2), (QStringList{"o'neil", "oneil@mail.example"}));
    EXPECT_EQ(dialog.Members()->Lines().ItemData(2), 4);
}

TEST_F(MemberSearchDlgTest, OkNeedsAChosenLineAndDoubleClickChoosesOne) {
    CMemberSearchDlg dialog;
    dialog.show();
    Click(&dialog, CMemberSearchDlg::kSearchId);
    dialog.Members()->clearSelection();
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Messages(), QStringList{"请选择论坛用户！"});
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(dialog.MemberId(), 0);
    EXPECT_EQ(dialog.MemberName(), QString());

    DoubleClick(dialog.Members(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.MemberId(), 3);
    EXPECT_EQ(dialog.MemberName(), QStringLiteral("cab"));
}

class TopicSearchDlgTest : public ForumViewTest {
  protected:
    static constexpr qint64 kStart = 1600000000;  // 2020-09-13 12:26:40 UTC
    static constexpr qint64 kEnd = kStart + 3 * 86400;

    static void AddTopic(qint64 tid, const std::u16string& title, qint64 start_date) {
        Exec(
            SqlFormat(u"insert into ibf_topics (tid,title,starter_name,start_date) values "
                      u"(%d,'%s','starter %d',%d)",
                      {tid, SqlEscape(title), tid, start_date}));
    }

    // Sets a picker to the local date and time of a unix time, as the operator would pick it.
    static void Pick(QDateTimeEdit* picker, qint64 seconds) {
        picker->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
    }
};

TEST_F(TopicSearchDlgTest, TheRangeIncludesBothEndSeconds) {
    AddTopic(11, u"too early", kStart - 1);
    AddTopic(12, u"first second", kStart);
    AddTopic(13, u"between", kStart + 100);
    AddTopic(14, u"last second", kEnd);
    AddTopic(15, u"too late", kEnd + 1);
    // Only the low 32 bits of a 64-bit key identify the topic.
    AddTopic((qint64{1} << 32) + 1234, u"wide key", kStart + 200);

    CTopicSearchDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("论坛贴查询"));
    EXPECT_EQ(Titles(dialog.Topics()), (QStringList{"标题", "发帖人", "发帖时间"}));
    EXPECT_EQ(dialog.Topics()->Lines().rowCount(), 0);
    Pick(dialog.From(), kStart);
    Pick(dialog.To(), kEnd);
    Click(&dialog, CTopicSearchDlg::kSearchId);
    EXPECT_EQ(Column(dialog.Topics(), 0),
              (QStringList{"first second", "between", "last second", "wide key"}));
    EXPECT_EQ(Line(dialog.Topics(), 0),
              (QStringList{"first second", "starter 12", "2020-09-13 12:26:40"}));
    EXPECT_EQ(dialog.Topics()->Lines().ItemData(3), 1234);

    dialog.Topics()->SelectRow(3);
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Tid(), 1234);
    EXPECT_EQ(dialog.TopicTitle(), QStringLiteral("wide key"));

    // A first day after the last one finds nothing.
    Pick(dialog.From(), kEnd);
    Pick(dialog.To(), kStart);
    Click(&dialog, CTopicSearchDlg::kSearchId);
    EXPECT_EQ(dialog.Topics()->Lines().rowCount(), 0);
}

TEST_F(TopicSearchDlgTest, PickersStartOnTheLastWeekAndOkNeedsAChoice) {
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    CTopicSearchDlg dialog;
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // The first day holds the UTC fields of a week ago, the last day the local fields of now.
    const QDateTime from = dialog.From()->dateTime();
    const qint64 from_fields = QDateTime(from.date(), from.time(), Qt::UTC).toSecsSinceEpoch();
    EXPECT_GE(from_fields, before - 604800);
    EXPECT_LE(from_fields, after - 604800);
    const QDateTime to = dialog.To()->dateTime();
    const qint64 to_local = QDateTime(to.date(), to.time(), Qt::LocalTime).toSecsSinceEpoch();
    EXPECT_GE(to_local, before);
    EXPECT_LE(to_local, after);

    AddTopic(21, u"yesterday", before - 86400);
    dialog.show();
    Click(&dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Messages(), QStringList{"请选择论坛贴！"});
    Click(&dialog, CTopicSearchDlg::kSearchId);
    EXPECT_EQ(Column(dialog.Topics(), 0), QStringList{"yesterday"});
    Click(&dialog, 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Tid(), 0);
    EXPECT_EQ(dialog.TopicTitle(), QString());
}

}  // namespace
