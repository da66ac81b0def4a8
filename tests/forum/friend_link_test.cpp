/*
 * Drives the friend-link screen and its editor as an operator would and checks three results: the
 * lines in the list, the columns stored in ibf_leagues and the message boxes shown. Links that a
 * test needs beforehand go straight into the table before the view opens, so that its first fill
 * finds them. An editor opened by a click is answered by a callback queued beforehand, and
 * questions are answered by queued replies. The last fixture adds a loopback web server from which
 * the editor downloads a picture to preview.
 */
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "forum/friend_link_dlg.h"
#include "forum/friend_link_view.h"
#include "forum_view_test.h"
#include "shell/qt_text.h"
#include "site/http_test_server.h"
#include "site/site_test_support.h"

namespace {

// Puts links into the table, opens the view and reads both back; a test calls AddLink first, then
// OpenView, and only then the helpers that use view_.
class FriendLinkTest : public ForumViewTest {
  protected:
    struct Link {
        std::u16string title;
        int type = 0;
        std::u16string logo{};
        int position = 0;
        int enable = 1;
    };

    static int AddLink(const Link& link) {
        Exec(
            SqlFormat(u"insert into ibf_leagues(title,link,logo,description,type,position,enable) "
                      u"values('%s','http://%s.example','%s','about %s',%d,%d,%d)",
                      {SqlEscape(link.title), SqlEscape(link.title), SqlEscape(link.logo),
                       SqlEscape(link.title), std::int64_t{link.type}, std::int64_t{link.position},
                       std::int64_t{link.enable}}));
        // Read at once, because the next insert on this session, such as a second AddLink,
        // replaces it.
        return CDbSession::Current().InsertId();
    }

    // The value comes back as text, so numbers are compared with text such as u"7". A row that is
    // gone gives empty text, which is how the delete test recognizes it.
    static std::u16string Saved(int id, std::u16string_view column) {
        return Stored(u"ibf_leagues", u"id", id, column);
    }

    void OpenView() {
        view_ = Open<CFriendLinkView>(CFriendLinkView::kCommand);
        ASSERT_TRUE(view_ != nullptr);
    }
    QStringList Names() const { return Column(view_->List(), 0); }
    QComboBox* Kinds() const {
        return FindControl<QComboBox>(view_.get(), CFriendLinkView::kKindId);
    }
    // Looks the kind up by its stored value, since the order in the box differs: value 1 (image)
    // is entry 0 and value 0 (text) is entry 1. The wait lets the list finish filling before the
    // caller reads it.
    void ShowKind(int kind) {
        Kinds()->setCurrentIndex(Kinds()->findData(kind));
        WaitForFill(view_.get());
    }

    std::unique_ptr<CFriendLinkView> view_;
};

TEST_F(FriendLinkTest, ImageLinksFirstAndTheKindListChoosesWhatIsListed) {
    AddLink({.title = u"text one", .type = 0});
    AddLink({.title = u"image one", .type = 1, .logo = u"http://logo.example/a.png"});
    AddLink({.title = u"text two", .type = 0});
    OpenView();

    EXPECT_EQ(view_->Title(), QStringLiteral("友情链接管理"));
    EXPECT_EQ(Titles(view_->List()), (QStringList{"名称", "网址", "描述"}));
    ASSERT_EQ(Kinds()->count(), 2);
    EXPECT_EQ(Kinds()->currentText(), QStringLiteral("图片链接"));
    EXPECT_EQ(Kinds()->itemText(1), QStringLiteral("文本链接"));
    // The view opens on image links, so one of the three rows is listed although it was inserted
    // second.
    EXPECT_EQ(Names(), QStringList{"image one"});
    EXPECT_EQ(Line(view_->List(), 0),
              (QStringList{"image one", "http://image one.example", "about image one"}));

    ShowKind(0);
    EXPECT_EQ(Names(), (QStringList{"text one", "text two"}));
    EXPECT_FALSE(Enabled(view_.get(), 1006));
    EXPECT_FALSE(Enabled(view_.get(), 1007));
    view_->List()->SelectRow(1);
    EXPECT_TRUE(Enabled(view_.get(), 1006));
    EXPECT_TRUE(Enabled(view_.get(), 1007));

    // "更新缓存" has nothing to do here: disabled, and a click changes nothing.
    EXPECT_FALSE(Enabled(view_.get(), CFriendLinkView::kUpdateCacheId));
    Click(view_.get(), CFriendLinkView::kUpdateCacheId);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(Names(), (QStringList{"text one", "text two"}));
    EXPECT_EQ(Count(u"ibf_leagues"), 3);
    EXPECT_EQ(Count(u"ibf_cache_store"), 0);
}

TEST_F(FriendLinkTest, NewLinksTakeTheKindShownAndStartEnabled) {
    OpenView();
    struct Case {
        int kind;
        const char* title;
        const char* form;
        bool untick_enable;
    };
    const Case cases[] = {
        {0, "文字链接", "文字友情链接信息", false},
        {1, "图片链接一", "图片友情链接信息", false},
        {1, "停用的图片", "图片友情链接信息", true},
    };
    for (const Case& c : cases) {
        ShowKind(c.kind);
        // Queued before the click below, which returns only after the modal editor has closed; the
        // callback fills in the form while it is open.
        CModalRunner::Then([c](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.form));
            // Only the form for image links has a logo field; for kind 0 the lookup must find
            // nothing.
            EXPECT_EQ(FindControl(&dialog, CFriendLinkDlg::kLogoId) != nullptr, c.kind == 1);
            EXPECT_TRUE(FindControl<QCheckBox>(&dialog, CFriendLinkDlg::kEnableId)->isChecked());
            SetText(&dialog, CFriendLinkDlg::kTitleId, QString::fromUtf8(c.title));
            SetText(&dialog, CFriendLinkDlg::kLinkId, QStringLiteral("http://x.example"));
            if (c.kind == 1) {
                SetText(&dialog, CFriendLinkDlg::kLogoId, QStringLiteral("http://x.example/l.gif"));
            }
            FindControl<QCheckBox>(&dialog, CFriendLinkDlg::kEnableId)
                ->setChecked(!c.untick_enable);
            Click(&dialog, 1);
        });
        Click(view_.get(), 1005);
        ASSERT_EQ(Names().last(), QString::fromUtf8(c.title));
        // The new line is last and selected: when the third case ends, two image links are listed
        // and row 1 is selected.
        EXPECT_EQ(view_->List()->SelectedRows(),
                  std::vector<int>{static_cast<int>(Names().size()) - 1});
        const int id = static_cast<int>(view_->List()->Lines().ItemData(Names().size() - 1));
        EXPECT_EQ(Saved(id, u"type"), IntToText(c.kind));
        EXPECT_EQ(Saved(id, u"position"), u"0");
        EXPECT_EQ(Saved(id, u"enable"), c.untick_enable ? u"0" : u"1");
        EXPECT_EQ(Saved(id, u"logo"), c.kind == 1 ? u"http://x.example/l.gif" : u"");
    }
    // Changing the kind fills the list afresh, which shows that each link was stored under its own
    // kind. The disabled picture link is listed too: enable does not filter this view.
    ShowKind(0);
    EXPECT_EQ(Names(), QStringList{"文字链接"});
    ShowKind(1);
    EXPECT_EQ(Names(), (QStringList{"图片链接一", "停用的图片"}));
}

TEST_F(FriendLinkTest, EditingATextLinkRewritesItsLineAndKeepsItsLogoAndPosition) {
    // Logo, position and enable all differ from what a new text link gets (empty, 0 and 1), so a
    // save that wrote those defaults over them would be noticed.
    const int id = AddLink({.title = u"old name", .logo = u"kept.png", .position = 7, .enable = 0});
    AddLink({.title = u"other"});
    OpenView();
    ShowKind(0);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(Text(&dialog, CFriendLinkDlg::kTitleId), QStringLiteral("old name"));
        EXPECT_EQ(Text(&dialog, CFriendLinkDlg::kLinkId),
                  QStringLiteral("http://old name.example"));
        EXPECT_FALSE(FindControl<QCheckBox>(&dialog, CFriendLinkDlg::kEnableId)->isChecked());
        SetText(&dialog, CFriendLinkDlg::kTitleId, QStringLiteral("new name"));
        SetText(&dialog, CFriendLinkDlg::kLinkId, QStringLiteral("http://new.example"));
        FindControl<QPlainTextEdit>(&dialog, CFriendLinkDlg::kDescriptionId)
            ->setPlainText(QStringLiteral("两行\n描述"));
        Click(&dialog, 1);
    });
    DoubleClick(view_->List(), 0);
    // The line feed typed into the description comes back as CR LF.
    EXPECT_EQ(Line(view_->List(), 0),
              (QStringList{"new name", "http://new.example", "两行\r\n描述"}));
    EXPECT_EQ(Saved(id, u"logo"), u"kept.png");
    EXPECT_EQ(Saved(id, u"position"), u"7");
    EXPECT_EQ(Saved(id, u"enable"), u"0");
    EXPECT_EQ(Saved(id, u"type"), u"0");
}

TEST_F(FriendLinkTest, DeleteAsksWithTheNameAndRemovesOnlyOnYes) {
    AddLink({.title = u"first", .type = 1});
    const int id = AddLink({.title = u"second", .type = 1});
    OpenView();
    // Nothing is selected yet, so the click must not even ask.
    Click(view_.get(), 1007);
    EXPECT_TRUE(CMessageScript::Shown().empty());

    view_->List()->SelectRow(1);
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view_.get(), 1007);
    EXPECT_EQ(Names().size(), 2);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_.get(), 1007);
    EXPECT_EQ(Names(), QStringList{"first"});
    EXPECT_EQ(Saved(id, u"title"), u"");
    EXPECT_EQ(Messages(), (QStringList{"您确认要删除友情链接：second 吗？",
                                       "您确认要删除友情链接：second 吗？"}));
}

TEST_F(FriendLinkTest, RejectedSaveWarnsAndStaysOpen) {
    const int id = AddLink({.title = u"short"});
    const QString too_long(256, QChar('t'));
    // 0 opens the editor for a new link, the id for a stored one; both saves have to fail alike.
    for (const int target : {0, id}) {
        CMessageScript::Shown().clear();
        CFriendLinkDlg dialog(target, 0);
        SetText(&dialog, CFriendLinkDlg::kTitleId, too_long);
        SetText(&dialog, CFriendLinkDlg::kLinkId, QStringLiteral("http://x.example"));
        dialog.accept();
        // A dialog that has not finished reports Rejected, so this shows that accept() left it
        // open.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << target;
        EXPECT_EQ(dialog.LinkId(), target);
        EXPECT_EQ(Messages(), QStringList{"更新友情链接失败！请检查数据后重试。"});
        EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    }
    EXPECT_EQ(Count(u"ibf_leagues"), 1);
}

TEST_F(FriendLinkTest, ALinkDeletedBehindTheEditorIsReportedAndLeavesTheList) {
    AddLink({.title = u"kept"});
    const int gone = AddLink({.title = u"gone"});
    OpenView();
    ShowKind(0);
    ASSERT_EQ(Names(), (QStringList{"kept", "gone"}));
    CModalRunner::Then([gone](QDialog& dialog) {
        SetText(&dialog, CFriendLinkDlg::kTitleId, QStringLiteral("renamed"));
        // Deleted after the editor has loaded the link but before OK, so the save meets a row that
        // no longer exists.
        Exec(u"delete from ibf_leagues where id=" + IntToText(gone));
        Click(&dialog, 1);
    });
    DoubleClick(view_->List(), 1);
    EXPECT_EQ(Messages(), QStringList{ResourceText(305)});
    EXPECT_EQ(Names(), QStringList{"kept"});
    EXPECT_EQ(Count(u"ibf_leagues"), 1);
}

TEST_F(FriendLinkTest, TheEditorStartsInItsFirstFieldAndTabGoesDownItsFields) {
    CFriendLinkDlg dialog(0, CFriendLinkDlg::kImageLink);
    std::vector<int> visited;
    CModalRunner::Then([&visited](QDialog& shown) {
        shown.activateWindow();
        // Without an active window there is no focus widget to ask or to send keys to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
        visited.push_back(ControlId(QApplication::focusWidget()));
        // Eight steps after the starting field make nine entries; the last equals the first, which
        // proves that the round closes.
        for (int step = 0; step < 8; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(ControlId(QApplication::focusWidget()));
        }
        shown.reject();
    });
    CModalRunner::Run(dialog);
    // Name, address, picture address and its button, description (left by Tab), enable; then
    // OK and Cancel, and round again.
    EXPECT_EQ(visited, (std::vector<int>{CFriendLinkDlg::kTitleId, CFriendLinkDlg::kLinkId,
                                         CFriendLinkDlg::kLogoId, CFriendLinkDlg::kPreviewId,
                                         CFriendLinkDlg::kDescriptionId, CFriendLinkDlg::kEnableId,
                                         1, 2, CFriendLinkDlg::kTitleId}));
}

// The image preview fetches the picture from a web server on loopback.
class FriendLinkPreviewTest : public FriendLinkTest {
  protected:
    void SetUp() override {
        FriendLinkTest::SetUp();
        // Paths below XDG_CACHE_HOME are led into the temporary folder before a test makes its
        // first request.
        cache_home_.emplace("XDG_CACHE_HOME", folder_.Path().string());
        server_.Route("/logo.png", HttpTestServer::Answer::Complete(200, Png(), 0,
                                                                    "Content-Type: image/png\r\n"));
        // Answered with status 200, so the download succeeds and only reading the body as a
        // picture fails. /missing.png gets no route at all.
        server_.Route("/fake.png", HttpTestServer::Answer::Complete(200, "not a picture"));
    }
    void TearDown() override {
        cache_home_.reset();
        FriendLinkTest::TearDown();
    }

    // A 40 × 12 picture, red on the left half and blue on the right.
    static std::string Png() {
        QImage image(40, 12, QImage::Format_RGB32);
        image.fill(QColor(0, 0, 255));
        for (int y = 0; y < 12; ++y) {
            // Columns 0 to 19 turn red and 20 to 39 stay blue, so the test can probe x = 2 and x =
            // 30. PNG is lossless, which allows exact colour comparisons.
            for (int x = 0; x < 20; ++x) {
                image.setPixelColor(x, y, QColor(255, 0, 0));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

    // Callers check the picture and the messages straight afterwards, so they rely on the click
    // covering the whole download.
    void Preview(CFriendLinkDlg& dialog, const std::u16string& address) {
        SetText(&dialog, CFriendLinkDlg::kLogoId, QString::fromStdU16String(address));
        Click(&dialog, CFriendLinkDlg::kPreviewId);
    }

    ShortHttpLimits limits_;
    TemporaryFolder folder_;
    std::optional<ScopedEnvironment> cache_home_;
    HttpTestServer server_;
};

TEST_F(FriendLinkPreviewTest, ShowsTheDownloadedPictureUnscaledAndKeepsItOnFailures) {
    const int id = AddLink({.title = u"logo link", .type = 1, .logo = u"http://old.example/a.png"});
    CFriendLinkDlg dialog(id, CFriendLinkDlg::kImageLink);
    auto* area = FindControl<QLabel>(&dialog, CFriendLinkDlg::kPictureId);
    ASSERT_TRUE(area != nullptr);
    EXPECT_EQ(Text(&dialog, CFriendLinkDlg::kLogoId), QStringLiteral("http://old.example/a.png"));

    // An empty address asks nothing.
    Preview(dialog, u"");
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(dialog.Picture().isNull());

    Preview(dialog, server_.Url("/logo.png"));
    ASSERT_EQ(dialog.Picture().size(), QSize(40, 12));
    EXPECT_EQ(dialog.Picture().pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(dialog.Picture().pixelColor(30, 2), QColor(0, 0, 255));
    EXPECT_EQ(area->pixmap().size(), QSize(40, 12));

    // A missing picture and a file that is no picture leave the area as it was, and say so.
    for (const auto& [target, message] :
         {std::pair{"/missing.png", 5600}, std::pair{"/fake.png", 5601}}) {
        // The first target fails in the download, the second in decoding, and each has its own
        // message with the full address put in.
        Preview(dialog, server_.Url(target));
        EXPECT_EQ(dialog.Picture().size(), QSize(40, 12)) << target;
        EXPECT_EQ(area->pixmap().size(), QSize(40, 12)) << target;
        ASSERT_FALSE(CMessageScript::Shown().empty()) << target;
        EXPECT_EQ(CMessageScript::Shown().back().text,
                  WithValues(ResourceText(message), {ToQString(server_.Url(target))}));
        EXPECT_EQ(CMessageScript::Shown().back().icon, MessageIcon::kWarning);
    }
    // Logo, missing and fake make three requests; the empty address made none. Two messages match
    // the two failures, so neither the empty address nor the good picture raised one.
    EXPECT_EQ(server_.Requests().size(), 3u);
    EXPECT_EQ(CMessageScript::Shown().size(), 2u);

    // The preview stores nothing; Cancel keeps the stored address.
    dialog.reject();
    EXPECT_EQ(Saved(id, u"logo"), u"http://old.example/a.png");
}

}  // namespace
