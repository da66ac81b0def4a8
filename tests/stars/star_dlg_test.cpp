/*
 * Drives the star editor through its controls and compares what it shows with what the database
 * row holds afterwards. The fixture adds one star and points the site's address at a local HTTP
 * server, from which the editor fetches its page template. Answers to prompts, message boxes and
 * modal dialogs are set up before the click that opens them, since that click runs the whole
 * exchange. Editing normally reaches the row only through the save button, control 1, whereas
 * deleting the integrated page writes to an existing row at once.
 */
#include <QCalendarWidget>
#include <QTabBar>
#include <QTest>

#include "shell/html_preview_button.h"
#include "site/http_test_server.h"
#include "site/site_test_support.h"
#include "star_gui_test.h"
#include "stars/star_dlg.h"

namespace {

using Answer = HttpTestServer::Answer;

// The star editor on its own, with the site's template script served by a local HTTP server that
// stands in for the web server behind the host name typed at login.
class StarDlgTest : public StarGuiTest {
  protected:
    // The base set-up has to run first because it provides the database connection that the rest
    // relies on.
    void SetUp() override {
        StarGuiTest::SetUp();
        // The database connection is open before the server name changes, so statements keep
        // going to the test database while the site's address names the HTTP server.
        ASSERT_TRUE(Db().IsConnected());
        CDbSession::SetServer(FromNarrow(server_.Origin()), TestServer::Get().port);
        // The row starts unpublished, without a number but with a page. The wyear and photo are
        // there so that tests can check that a save leaves them as they were.
        star_ = AddStar({.starno = u"",
                         .name = u"陈晓蓝",
                         .sex = u"F",
                         .clime = u"北京",
                         .content = u"<p>old page</p>",
                         .wyear = 9,
                         .photo = u"lan.jpg"});
    }

    // A test that does not call this gets a 404 for the template, which the failed fetch test
    // relies on.
    void ServeTemplate(std::u16string_view text) {
        server_.Route("/include/star.php", Answer::Complete(200, Utf16LeBytes(text), 700));
    }

    // Shows the dialog without running it modally, so the test keeps control while the window is
    // open and visibility checks mean something. An id of 0 opens the editor for a new star.
    static std::unique_ptr<CStarDlg> OpenEditor(int id) {
        auto dialog = std::make_unique<CStarDlg>(id);
        dialog->show();
        return dialog;
    }

    static QString Content(const CStarDlg& dialog) { return Text(&dialog, CStarDlg::kContentId); }

    // Members are built in this order and destroyed in reverse, so the limits are in place before
    // the server exists and until it is gone.
    ShortHttpLimits limits_;
    HttpTestServer server_;
    // The id of the row added in SetUp.
    int star_ = 0;
};

// A number is letters and digits: anything else is refused naming the field, whether it comes
// when publishing or when changing the number, and neither the label nor the row takes it.
TEST_F(StarDlgTest, ANumberThatIsNotLettersAndDigitsIsRefusedNamingTheField) {
    struct Case {
        QString typed;
        bool taken;
    };
    // The limits are tried from both sides: 32 digits are taken and 33 refused. A trailing space
    // is not trimmed away but refused, and so is the full-width digit five, so only plain ASCII
    // digits pass.
    const Case cases[] = {
        {"-5x", false}, {"5 ", false},  {"No.5", false},
        {"５", false},  {"a'b", false}, {QString(33, QChar(u'1')), false},
        {"A12", true},  {"007", true},  {QString(32, QChar(u'1')), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed.toStdString());
        // The cases share one row, and a taken number is saved at the end of its round, so the row
        // is put back to unpublished first.
        ASSERT_TRUE(
            Db().Execute(u"update star set publish='N',starno='' where id=" + IntToText(star_)));
        // Messages pile up across rounds; clearing them lets the comparison below see this round's
        // alone.
        CMessageScript::Shown().clear();
        auto dialog = OpenEditor(star_);
        // The first argument is the text the prompt starts with, the second the answer given. It
        // is empty here because this editor has no number yet.
        AnswerPrompt(QString(), test.typed);
        Click(dialog.get(), CStarDlg::kPublishId);
        const QStringList refusal = {WithValues(ResourceText(3009), {"编号", test.typed})};
        EXPECT_EQ(Messages(), test.taken ? QStringList{} : refusal);
        // A refusal must stop the publishing as a whole: the state stays N and the label empty,
        // not just the number left out.
        EXPECT_EQ(dialog->PublishState(), test.taken ? QStringLiteral("Y") : QStringLiteral("N"));
        EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), test.taken ? test.typed : QString());
        if (!test.taken) {
            // A refused star is still unpublished, and the change button is disabled in that
            // state, so there is nothing more to try.
            continue;
        }
        // Changed to a refused one, the number stays.
        CMessageScript::Shown().clear();
        AnswerPrompt(test.typed, QStringLiteral("-5x"));
        Click(dialog.get(), CStarDlg::kChangeNumberId);
        EXPECT_EQ(Messages(), (QStringList{WithValues(ResourceText(3009), {"编号", "-5x"})}));
        EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), test.typed);
        // Saving after the refused change proves that the row gets the number from before, not the
        // one typed last.
        Click(dialog.get(), 1);
        EXPECT_EQ(StoredStar(star_).GetString(u"starno"), ToU16(test.typed));
    }
}

// Follows one editor through publish, unpublish and renumber. Two values are tracked: the number
// label, which is what gets saved, and the pending number, which remembers the last one entered
// and outlives unpublishing.
TEST_F(StarDlgTest, PublishingAsksForTheNumberOnceAndUnpublishingAsksFirst) {
    auto dialog = OpenEditor(star_);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kPublishId), QStringLiteral("发布"));
    // An unpublished star has no number to change, so the button is enabled and disabled together
    // with the published state.
    EXPECT_FALSE(Enabled(dialog.get(), CStarDlg::kChangeNumberId));

    // A cancelled prompt changes nothing.
    CancelPrompt();
    Click(dialog.get(), CStarDlg::kPublishId);
    EXPECT_EQ(dialog->PublishState(), QStringLiteral("N"));
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kPublishId), QStringLiteral("发布"));

    AnswerPrompt(QString(), QStringLiteral("A12"));
    Click(dialog.get(), CStarDlg::kPublishId);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), QStringLiteral("A12"));
    EXPECT_EQ(dialog->PublishState(), QStringLiteral("Y"));
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kPublishId), QStringLiteral("取消发布"));
    EXPECT_TRUE(Enabled(dialog.get(), CStarDlg::kChangeNumberId));

    // No to question 171 keeps the star published with its number.
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(dialog.get(), CStarDlg::kPublishId);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("确定要取消发布Zavu迷之星：陈晓蓝 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    EXPECT_EQ(dialog->PublishState(), QStringLiteral("Y"));
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), QStringLiteral("A12"));

    // Unpublishing clears the label but leaves A12 pending, which is what lets the next publish go
    // without a prompt.
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(dialog.get(), CStarDlg::kPublishId);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), QString());
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kPublishId), QStringLiteral("发布"));
    EXPECT_FALSE(Enabled(dialog.get(), CStarDlg::kChangeNumberId));
    EXPECT_EQ(dialog->PendingNumber(), QStringLiteral("A12"));

    // Publishing again reuses the number entered before: no prompt (the script has none).
    Click(dialog.get(), CStarDlg::kPublishId);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), QStringLiteral("A12"));

    // Change number starts from the pending number.
    AnswerPrompt(QStringLiteral("A12"), QStringLiteral("B7"));
    Click(dialog.get(), CStarDlg::kChangeNumberId);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), QStringLiteral("B7"));
    // An empty answer empties the label but keeps the pending number.
    AnswerPrompt(QStringLiteral("B7"), QString());
    Click(dialog.get(), CStarDlg::kChangeNumberId);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), QString());
    EXPECT_EQ(dialog->PendingNumber(), QStringLiteral("B7"));

    // The label is empty at this point, yet the prompt still starts with B7, because it takes the
    // pending number and not the label.
    AnswerPrompt(QStringLiteral("B7"), QStringLiteral("C3"));
    Click(dialog.get(), CStarDlg::kChangeNumberId);
    Click(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const CRecord stored = StoredStar(star_);
    EXPECT_EQ(stored.GetString(u"starno"), u"C3");
    EXPECT_EQ(stored.GetString(u"publish"), u"Y");
    EXPECT_EQ(stored.GetInt(u"wyear"), 9) << "written back as loaded";
    EXPECT_EQ(stored.GetString(u"photo"), u"lan.jpg");
}

// The label is filled from the row but the pending number is not, so a star loaded as published
// and then unpublished has nothing to fall back on.
TEST_F(StarDlgTest, UnpublishingAndSavingStoresNoNumber) {
    ASSERT_TRUE(
        Db().Execute(u"update star set publish='Y',starno='007' where id=" + IntToText(star_)));
    auto dialog = OpenEditor(star_);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kNumberId), QStringLiteral("007"));
    EXPECT_TRUE(dialog->PendingNumber().isEmpty()) << "not taken from the loaded row";
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(dialog.get(), CStarDlg::kPublishId);
    Click(dialog.get(), 1);
    const CRecord stored = StoredStar(star_);
    EXPECT_EQ(stored.GetString(u"starno"), u"");
    EXPECT_EQ(stored.GetString(u"publish"), u"N");

    // Publishing once more asks again, since this editor was never given a number.
    auto again = OpenEditor(star_);
    AnswerPrompt(QString(), QStringLiteral("008"));
    Click(again.get(), CStarDlg::kPublishId);
    EXPECT_EQ(Text(again.get(), CStarDlg::kNumberId), QStringLiteral("008"));
}

// The combo boxes list known values, but a row may hold others. Such a value must be shown and
// written back unchanged, or saving an unrelated edit would alter data that nobody touched.
TEST_F(StarDlgTest, ASexOrYearOutsideTheListsIsShownAndKeptWhenOtherFieldsChange) {
    struct Case {
        std::u16string sex;
        std::u16string hyear;
        QString sex_shown;
        QString year_shown;
    };
    // The year 19ab with its trailing space checks that the text is neither parsed as a number nor
    // trimmed. The last case pairs a listed sex with an empty year.
    const Case cases[] = {
        {u"", u"1970", QString(), QStringLiteral("1970")},
        {u"X", u"19ab ", QStringLiteral("X"), QStringLiteral("19ab ")},
        {u"M", u"", QStringLiteral("男"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.sex + u"/" + c.hyear));
        // Each case gets a row of its own, so nothing has to be reset between rounds.
        const int id = AddStar({.name = u"周", .sex = c.sex, .hyear = c.hyear});
        auto dialog = OpenEditor(id);
        EXPECT_EQ(FindControl<QComboBox>(dialog.get(), CStarDlg::kSexId)->currentText(),
                  c.sex_shown);
        EXPECT_EQ(FindControl<QComboBox>(dialog.get(), CStarDlg::kYearId)->currentText(),
                  c.year_shown);
        // Changing another field shows that the save really wrote the row, so the unchanged sex
        // and year are not just the result of a skipped update.
        SetEditText(dialog.get(), CStarDlg::kClimeId, QStringLiteral("杭州"));
        Click(dialog.get(), 1);
        const CRecord stored = StoredStar(id);
        EXPECT_EQ(stored.GetString(u"clime"), u"杭州");
        EXPECT_EQ(stored.GetString(u"sex"), c.sex);
        EXPECT_EQ(stored.GetString(u"hyear"), c.hyear);
    }

    // Chosen from the lists, the listed values are stored.
    const int id = AddStar({.name = u"吴", .sex = u"", .hyear = u"1970"});
    auto dialog = OpenEditor(id);
    auto* sex = FindControl<QComboBox>(dialog.get(), CStarDlg::kSexId);
    // List entries are found by their data, not their position: 1 stands for female and is stored
    // as F, and the years carry their number.
    sex->setCurrentIndex(sex->findData(1));
    auto* years = FindControl<QComboBox>(dialog.get(), CStarDlg::kYearId);
    years->setCurrentIndex(years->findData(1985));
    Click(dialog.get(), 1);
    EXPECT_EQ(StoredStar(id).GetString(u"sex"), u"F");
    EXPECT_EQ(StoredStar(id).GetString(u"hyear"), u"1985");
}

TEST_F(StarDlgTest, ARejectedSaveWarnsAndKeepsTheEditorOpen) {
    // Id 0 makes the save an insert, so a refusal must leave no new row behind.
    auto dialog = OpenEditor(0);
    // Longer than the column: the server refuses the insert, and the message names a star.
    SetEditText(dialog.get(), CStarDlg::kNameId, QString(80, QChar(u'长')));
    FindControl<QComboBox>(dialog.get(), CStarDlg::kSexId)->setCurrentIndex(0);
    Click(dialog.get(), 1);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("更新Zavu迷之星资料失败！请检查数据后重试。"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->isVisible());
    // The id stays 0 and the only row is the one from SetUp, so the user can correct the name and
    // save again as a new star.
    EXPECT_EQ(dialog->StarId(), 0);
    EXPECT_EQ(CountStars(), 1);
}

// Both tabs share one dialog area, and switching shows one group of controls and hides the other.
// The test goes to the second tab and back, so both directions are checked.
TEST_F(StarDlgTest, TheSecondTabShowsOnlyTheIntegratedInformation) {
    auto dialog = OpenEditor(star_);
    auto* tabs = FindControl<QTabBar>(dialog.get(), CStarDlg::kTabsId);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("基本信息"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("整合信息"));
    // Control ids of the first tab, which must appear and disappear together.
    const int fields[] = {1002, 1099, 1118, 1027, 1034, 1026, 1048, 1098, 1095, 1097, 1096,
                          1100, 1102, 1103, 1104, 1101, 1105, 1106, 1107, 1108, 1109};
    auto visible = [&](int id) { return FindControl(dialog.get(), id)->isVisible(); };
    for (const int id : fields) {
        EXPECT_TRUE(visible(id)) << id;
    }
    EXPECT_FALSE(visible(CStarDlg::kContentId));
    EXPECT_FALSE(visible(CHtmlPreviewButton::kControlId));

    tabs->setCurrentIndex(1);
    for (const int id : fields) {
        EXPECT_FALSE(visible(id)) << id;
    }
    EXPECT_TRUE(visible(CStarDlg::kContentId));
    EXPECT_EQ(Content(*dialog), QStringLiteral("<p>old page</p>"));
    auto* preview = FindControl<CHtmlPreviewButton>(dialog.get(), CHtmlPreviewButton::kControlId);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Page(), QStringLiteral("<p>old page</p>")) << "the page it previews";
    // These controls lie outside the switched groups, so they must remain usable while the page is
    // shown.
    for (const int id :
         {CHtmlPreviewButton::kControlId, CStarDlg::kNumberCaptionId, CStarDlg::kPublishId,
          CStarDlg::kGenerateId, CStarDlg::kDeleteInfoId, 1, 2}) {
        EXPECT_TRUE(visible(id)) << id;
    }
    // Positions are mapped to the dialog because a widget's own position is relative to its
    // parent, and the two compared controls need not have the same one.
    const auto place = [&dialog](int id) {
        const QWidget* control = FindControl(dialog.get(), id);
        return QRect(control->mapTo(dialog.get(), QPoint(0, 0)), control->size());
    };
    const QRect content = place(CStarDlg::kContentId);
    const QRect name = place(CStarDlg::kNameId);
    // The page edit may start at most 2 pixels below the name field: with the name at 40, a top of
    // 42 passes and 43 fails. The name field is hidden by now but keeps its geometry.
    EXPECT_LE(content.top(), name.top() + 2) << "lies over the field area";

    tabs->setCurrentIndex(0);
    EXPECT_TRUE(visible(CStarDlg::kNameId));
    EXPECT_FALSE(visible(CStarDlg::kContentId));
    EXPECT_FALSE(visible(CHtmlPreviewButton::kControlId));
}

// When a focused widget is hidden, Qt passes the focus on to another one. Should that be the
// publish button, Enter would press it, so the editor has to choose the focus itself on a tab
// change.
TEST_F(StarDlgTest, EachTabTakesTheFocusSoEnterNeverUnpublishes) {
    auto dialog = OpenEditor(star_);
    // Published, so that its publish button reads 取消发布.
    AnswerPrompt(QString(), QStringLiteral("018"));
    Click(dialog.get(), CStarDlg::kPublishId);
    ASSERT_EQ(dialog->PublishState(), QStringLiteral("Y"));
    dialog->activateWindow();
    // The focus starts in a field that the tab change hides, which is the situation that would
    // make Qt look for a new focus widget.
    FindControl(dialog.get(), CStarDlg::kLeaveId)->setFocus();
    auto* tabs = FindControl<QTabBar>(dialog.get(), CStarDlg::kTabsId);
    tabs->setCurrentIndex(1);
    QWidget* focus = dialog->focusWidget();
    ASSERT_EQ(focus, FindControl(dialog.get(), CStarDlg::kContentId));
    // Return goes to the page edit. Had it reached the publish button there would be a question in
    // the messages, and had it reached the save button the dialog would be closed.
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('\n').toStdString();
    EXPECT_EQ(dialog->PublishState(), QStringLiteral("Y"));
    EXPECT_TRUE(dialog->isVisible());
    tabs->setCurrentIndex(0);
    EXPECT_EQ(dialog->focusWidget(), FindControl(dialog.get(), CStarDlg::kNameId));
}

TEST_F(StarDlgTest, TheBirthdaysButtonOffersACalendarAndTheFieldStaysFreeText) {
    auto dialog = OpenEditor(star_);
    SetText(dialog.get(), CStarDlg::kBirthdayId, QStringLiteral("1985-03-02"));
    // Queued before the click, because the click opens the picker modally and does not return
    // until the picker is closed.
    CModalRunner::Then([](QDialog& picker) {
        auto* calendar = picker.findChild<QCalendarWidget*>();
        ASSERT_TRUE(calendar != nullptr);
        // The calendar opens on the date already in the field, so the field's text is parsed as
        // year, month and day.
        EXPECT_EQ(calendar->selectedDate(), QDate(1985, 3, 2));
        calendar->setSelectedDate(QDate(1986, 4, 5));
        Click(&picker, 1);
    });
    Click(dialog.get(), CStarDlg::kBirthdayButtonId);
    // Month and day are written back with two digits, as 04 and 05.
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kBirthdayId), QStringLiteral("1986-04-05"));
    // Text the calendar cannot read stays as typed when the calendar is cancelled.
    SetText(dialog.get(), CStarDlg::kBirthdayId, QStringLiteral("三月初二"));
    CModalRunner::Then([](QDialog& picker) { Click(&picker, 2); });
    Click(dialog.get(), CStarDlg::kBirthdayButtonId);
    EXPECT_EQ(Text(dialog.get(), CStarDlg::kBirthdayId), QStringLiteral("三月初二"));
}

TEST_F(StarDlgTest, GeneratingMergesTheSiteTemplateWithTheFieldsAsTyped) {
    ServeTemplate(
        u"<h1><!--Name--></h1>\r\n<p><!--Sex--> <!--ID--> <!--Clime--> <!--name--></p>"
        u"<i><!--Name--></i>");
    auto dialog = OpenEditor(star_);
    // The row was loaded with a page, and a page in the edit would bring up the question whether
    // to generate again.
    SetEditText(dialog.get(), CStarDlg::kContentId, QString());
    // Typed, not saved: the merge takes the controls.
    SetEditText(dialog.get(), CStarDlg::kNameId, QStringLiteral("林雨"));
    SetEditText(dialog.get(), CStarDlg::kClimeId, QStringLiteral("<b>杭州</b>"));
    Click(dialog.get(), CStarDlg::kGenerateId);
    EXPECT_TRUE(CMessageScript::Shown().empty()) << "an empty edit is not asked about";
    // The edit shows the template's CR LF as a bare newline. Values go in without escaping, so the
    // bold tags typed as the clime stay markup, and the marker in lower case is left alone.
    EXPECT_EQ(Content(*dialog), QStringLiteral("<h1>林雨</h1>\n<p>女 %1 <b>杭州</b> <!--name--></p>"
                                               "<i>林雨</i>")
                                    .arg(star_));
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].request_line, "GET /include/star.php HTTP/1.0");
    EXPECT_EQ(StoredStar(star_).GetString(u"content"), u"<p>old page</p>")
        << "nothing is written before the save";

    Click(dialog.get(), 1);
    // The save turns the newline back into CR LF, so the stored page has the line ends of the
    // template.
    EXPECT_EQ(
        StoredStar(star_).GetString(u"content"),
        u"<h1>林雨</h1>\r\n<p>女 " + IntToText(star_) + u" <b>杭州</b> <!--name--></p><i>林雨</i>");
}

// The question must come before the request: after No the server has seen nothing and the page is
// unchanged.
TEST_F(StarDlgTest, RegeneratingAsksFirstAndNoSendsNothing) {
    ServeTemplate(u"<!--Name-->/<!--Sex-->");
    auto dialog = OpenEditor(star_);
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(dialog.get(), CStarDlg::kGenerateId);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("整合信息已经生成，你确定要重新生成吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    EXPECT_EQ(Content(*dialog), QStringLiteral("<p>old page</p>"));
    EXPECT_TRUE(server_.Requests().empty());

    CMessageScript::Answer(MessageAnswer::kYes);
    // The sex list chosen as male.
    auto* sex = FindControl<QComboBox>(dialog.get(), CStarDlg::kSexId);
    // The row still says female, so the male word in the result shows that the list's current
    // choice was merged.
    sex->setCurrentIndex(sex->findData(0));
    Click(dialog.get(), CStarDlg::kGenerateId);
    EXPECT_EQ(Content(*dialog), QStringLiteral("陈晓蓝/男"));
    // The count covers the whole test, so a single request also confirms that the earlier No sent
    // none.
    EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(StarDlgTest, AFailedTemplateFetchShowsMessage177AndKeepsTheText) {
    auto dialog = OpenEditor(star_);
    SetEditText(dialog.get(), CStarDlg::kContentId, QStringLiteral("typed page"));
    // The edit is not empty, so the question about generating again comes first and the failure is
    // the second message.
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(dialog.get(), CStarDlg::kGenerateId);  // the server answers 404
    ASSERT_EQ(CMessageScript::Shown().size(), 2u);
    EXPECT_EQ(CMessageScript::Shown()[1].text, QStringLiteral("获取模板失败，请联系管理员！"));
    EXPECT_EQ(CMessageScript::Shown()[1].buttons, MessageButtons::kOk);
    EXPECT_EQ(CMessageScript::Shown()[1].icon, MessageIcon::kNone);
    EXPECT_EQ(Content(*dialog), QStringLiteral("typed page"));
    EXPECT_EQ(server_.Requests().size(), 1u);
}

// An unpublished star's page is deleted without a question and straight in the database. The write
// must cover the content column alone, as other edits in the dialog may still be cancelled.
TEST_F(StarDlgTest, DeletingForAnUnpublishedStarEmptiesTheStoredPageAtOnce) {
    auto dialog = OpenEditor(star_);
    // Left unsaved on purpose: if deleting saved the whole record, this name would turn up in the
    // row.
    SetEditText(dialog.get(), CStarDlg::kNameId, QStringLiteral("unsaved name"));
    Click(dialog.get(), CStarDlg::kDeleteInfoId);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(Content(*dialog), QString());
    // Control 2 cancels the editor, which drops the typed name but does not bring the deleted page
    // back.
    Click(dialog.get(), 2);
    const CRecord stored = StoredStar(star_);
    EXPECT_EQ(stored.GetString(u"content"), u"") << "even though the editor was cancelled";
    EXPECT_EQ(stored.GetString(u"name"), u"陈晓蓝") << "the other columns keep their stored values";
    EXPECT_EQ(stored.GetInt(u"wyear"), 9);
    EXPECT_EQ(stored.GetString(u"photo"), u"lan.jpg");
}

TEST_F(StarDlgTest, DeletingForAPublishedStarAsksWithItsName) {
    ASSERT_TRUE(
        Db().Execute(u"update star set publish='Y',starno='5' where id=" + IntToText(star_)));
    auto dialog = OpenEditor(star_);
    // The question below has to use this typed name, not the one stored in the row.
    SetEditText(dialog.get(), CStarDlg::kNameId, QStringLiteral("林雨"));
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(dialog.get(), CStarDlg::kDeleteInfoId);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text,
              QStringLiteral("删除了整合信息后，网站将自动根据基本信息组合而成，\r\n"
                             "确定要删除Zavu迷之星：林雨 的整合信息吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    // After No, both the edit and the row must still hold the page, since a confirmed deletion
    // empties the two together.
    EXPECT_EQ(Content(*dialog), QStringLiteral("<p>old page</p>"));
    EXPECT_EQ(StoredStar(star_).GetString(u"content"), u"<p>old page</p>");

    CMessageScript::Answer(MessageAnswer::kYes);
    Click(dialog.get(), CStarDlg::kDeleteInfoId);
    EXPECT_EQ(Content(*dialog), QString());
    EXPECT_EQ(StoredStar(star_).GetString(u"content"), u"");
    // Deleting the page leaves the star published.
    EXPECT_EQ(StoredStar(star_).GetString(u"publish"), u"Y");
}

// A new star has no row to update, so deleting may clear the edit but must not write to the
// database. The other star's page and the row count would reveal a stray update or insert.
TEST_F(StarDlgTest, DeletingForANewStarOnlyEmptiesTheEdit) {
    ServeTemplate(u"<!--Name-->");
    auto dialog = OpenEditor(0);
    SetEditText(dialog.get(), CStarDlg::kNameId, QStringLiteral("新星"));
    Click(dialog.get(), CStarDlg::kGenerateId);
    EXPECT_EQ(Content(*dialog), QStringLiteral("新星"));
    Click(dialog.get(), CStarDlg::kDeleteInfoId);
    EXPECT_EQ(Content(*dialog), QString());
    EXPECT_EQ(StoredStar(star_).GetString(u"content"), u"<p>old page</p>");
    EXPECT_EQ(CountStars(), 1);
}

}  // namespace
