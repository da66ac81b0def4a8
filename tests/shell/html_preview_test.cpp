/*
 * Checks the HTML preview from its parts up to the whole window: the colours the highlighter
 * gives, the rule for which addresses may load, the refusal to start as root, and then real pages
 * rendered by the web engine. The page tests run local HTTP servers, one standing for the site and
 * another for a foreign host, and the fixture points the session at the first so that addresses
 * built from the login host lead there. A page is handed over, the test waits for the Shown
 * signal, and the result is then judged from three sides: the requests the servers received, what
 * a script reads from the page, and the preview's list of refused addresses.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QEventLoop>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <string>
#include <vector>

#include <unistd.h>

#include "articles/article_dlg.h"
#include "articles/news_dlg.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/html_highlighter.h"
#include "shell/html_preview_button.h"
#include "shell/html_preview_dlg.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/site_request_filter.h"
#include "site/http_test_server.h"
#include "support/test_database.h"

namespace {

// How long a page may take to load, and how long a refused request is given to show up anyway.
constexpr int kLoadMs = 30000;
// A request that must not happen can only be checked by waiting, so each check for absence costs
// this time in full.
constexpr int kStragglerMs = 700;

// The picture is 8 pixels wide, and the page tests rely on that number: an image element reports a
// naturalWidth of 8 once this picture is decoded and 0 when nothing was loaded.
std::string RedPng() {
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The server's origin has no scheme and no trailing slash, so target has to begin with one.
QString Address(const HttpTestServer& server, const std::string& target) {
    return QString::fromStdString("http://" + server.Origin() + target);
}

std::vector<std::string> Targets(const HttpTestServer& server) {
    std::vector<std::string> targets;
    for (const HttpTestServer::Received& request : server.Requests()) {
        // Cuts the protocol version off at the last space: "GET /a.png HTTP/1.1" becomes "GET
        // /a.png". A line without a space is kept whole, since rfind then gives npos.
        targets.push_back(request.request_line.substr(0, request.request_line.rfind(' ')));
    }
    return targets;
}

// The whole target has to match, query included, so a request for /pictures/red.png?noscript does
// not count as one for /pictures/red.png.
bool Asked(const HttpTestServer& server, const std::string& target) {
    for (const std::string& line : Targets(server)) {
        if (line == "GET " + target) {
            return true;
        }
    }
    return false;
}

// Runs a script of the test's own in the page's isolated world (the page's own scripts are off;
// this one reads what the page shows) and returns its value.
QVariant Evaluate(QWebEnginePage* page, const QString& script) {
    // Stays invalid when no answer comes in time. An invalid QVariant turns into an empty string,
    // so a comparison with the expected text fails instead of the test hanging.
    QVariant value;
    QEventLoop loop;
    // The call returns at once and the result arrives through the event loop, which is why a local
    // loop runs until the callback ends it.
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& result) {
        value = result;
        loop.quit();
    });
    QTimer::singleShot(kLoadMs, &loop, &QEventLoop::quit);
    loop.exec();
    return value;
}

bool WaitShown(CHtmlPreviewDlg* preview) {
    // The spy sees only signals emitted after it is made. Call this straight after the page is
    // handed over, before any event loop runs, or a Shown already emitted is missed and the wait
    // runs to its limit.
    QSignalSpy shown(preview, &CHtmlPreviewDlg::Shown);
    return shown.wait(kLoadMs);
}

// Runs an event loop instead of sleeping, so that the page's loading goes on and late requests
// really get their chance.
void Linger(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The colour the highlighter gave the character at position of the text, or none.
QColor ColourAt(const QTextDocument& document, int position) {
    // Positions count through the whole document, while formats are stored per block. In the
    // highlighter test the second line starts at 58 and "one" at 65, so the offset looked up is 7.
    // A line break takes one position, which keeps these numbers equal to indexes in the plain
    // text.
    const QTextBlock block = document.findBlock(position);
    const int offset = position - block.position();
    // A syntax highlighter puts its colours in the block's layout and not in the document's
    // character formats, so this is the place to read them. The ranges are half open: start
    // belongs to a range, start + length does not.
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        if (offset >= range.start && offset < range.start + range.length) {
            return range.format.foreground().color();
        }
    }
    return QColor();
}

TEST(HtmlHighlighterTest, ColoursTagsAttributesValuesEntitiesAndComments) {
    QTextDocument document;
    CHtmlHighlighter highlighter(&document);
    const QColor tag = highlighter.TagFormat().foreground().color();
    const QColor attribute = highlighter.AttributeFormat().foreground().color();
    const QColor value = highlighter.ValueFormat().foreground().color();
    const QColor entity = highlighter.EntityFormat().foreground().color();
    const QColor comment = highlighter.CommentFormat().foreground().color();
    const QString text = QStringLiteral(
        "<a href=\"x.html\" title='t' id=k>Tom &amp; Jerry&#233;</a>\n"
        "x <!-- one\n"
        "two --> <img\n"
        " src=\"p.png\"\n"
        " alt=\"a\">a < b &nope c<br/>");
    document.setPlainText(text);
    // Highlights at once, so the colours can be read without running an event loop.
    highlighter.rehighlight();
    struct Case {
        const char* what;
        int position;
        QColor colour;
    };
    // Gives the index of the first occurrence. The offsets added in the table step inside the
    // piece: "'t'" begins at 23, so adding 1 tests the letter at 24 and not its quote.
    auto at = [&text](const char* piece, int from = 0) {
        return static_cast<int>(text.indexOf(QString::fromUtf8(piece), from));
    };
    // The pieces on the later lines test the state carried from block to block: the comment opens
    // on the second line and closes on the third, and the img tag opened there still colours its
    // attributes two lines on.
    const Case cases[] = {
        {"a tag's opening", at("<a"), tag},
        {"its name", at("<a") + 1, tag},
        {"an attribute", at("href"), attribute},
        {"a double-quoted value", at("x.html"), value},
        {"its quote", at("\"x.html"), value},
        {"a second attribute", at("title"), attribute},
        {"a single-quoted value", at("'t'") + 1, value},
        {"a value without quotes", at("=k") + 1, value},
        {"the tag's end", at(">Tom"), tag},
        {"text", at("Tom"), QColor()},
        {"a named entity", at("&amp;") + 2, entity},
        {"a numbered entity", at("&#233;") + 3, entity},
        {"an end tag", at("</a") + 2, tag},
        {"text before a comment", at("x <!--"), QColor()},
        {"a comment", at("one"), comment},
        {"a comment's next line", at("two"), comment},
        {"the comment's end", at("-->") + 2, comment},
        {"a tag after the comment", at("<img") + 1, tag},
        {"an attribute on the tag's next line", at("src"), attribute},
        {"its value", at("p.png"), value},
        {"an attribute two lines on", at("alt"), attribute},
        {"a lone <", at("< b"), QColor()},
        {"an ampersand without its semicolon", at("&nope"), QColor()},
        {"a tag closed by />", at("/>"), tag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A piece that is not found gives -1, and findBlock would answer that with an invalid
        // block that has no layout to read.
        ASSERT_GE(c.position, 0);
        EXPECT_EQ(ColourAt(document, c.position), c.colour);
    }
    EXPECT_EQ(document.toPlainText(), text) << "it only colours";
}

TEST(SiteRequestFilterTest, OnlyTheSitesOwnSchemeHostAndPortPass) {
    const QUrl site(QStringLiteral("http://www.example.com/"));
    const QUrl site_on_port(QStringLiteral("https://www.example.com:8443/"));
    struct Case {
        // A reference is enough even for the temporary QUrl() in the last case: brace
        // initialization of the aggregate keeps that temporary alive as long as the array.
        const QUrl& site;
        const char* address;
        bool allowed;
    };
    // Scheme, host and port have to agree together. Port 80 written out equals http's default, and
    // the host is compared without regard to case. An https address without a port means 443,
    // which is not the 8443 of the second site. A data: address passes although it names no host,
    // and an empty site lets no http address through.
    const Case cases[] = {
        {site, "http://www.example.com/images/a.jpg", true},
        {site, "http://WWW.Example.com/a.jpg", true},
        {site, "http://www.example.com:80/a.jpg", true},
        {site, "data:text/html,<p>page</p>", true},
        {site, "https://www.example.com/a.jpg", false},
        {site, "http://www.example.com:8080/a.jpg", false},
        {site, "http://example.com/a.jpg", false},
        {site, "http://www.example.com.evil.test/a.jpg", false},
        {site, "http://evil.test/?www.example.com", false},
        {site, "file:///etc/passwd", false},
        {site, "ftp://www.example.com/a.jpg", false},
        {site, "ws://www.example.com/", false},
        {site_on_port, "https://www.example.com:8443/a.jpg", true},
        {site_on_port, "https://www.example.com/a.jpg", false},
        {QUrl(), "http://www.example.com/a.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(CSiteRequestFilter::Allows(c.site, QUrl(QString::fromUtf8(c.address))),
                  c.allowed);
    }
}

// Run as root, the engine would end the program (and the operator's edits with it) unless its
// sandbox is off: the button says so instead.
TEST(HtmlPreviewButtonTest, AsRootWithTheSandboxOnThePreviewIsRefusedWithAMessage) {
    // For any other user the refusal does not apply, so there would be no message to check.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root is refused";
    }
    ScopedEnvironment sandbox("QTWEBENGINE_DISABLE_SANDBOX", "");
    ScopedEnvironment flags("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    EXPECT_FALSE(HtmlPreviewCanStart());
    QWidget owner;
    auto* text = new QPlainTextEdit(&owner);
    text->setPlainText(QStringLiteral("<p>x</p>"));
    auto* button = new CHtmlPreviewButton(text, &owner);
    // Recording has to begin before the click, because the message box comes up while the click is
    // being handled.
    CMessageScript::Begin();
    button->click();
    // Ends the test here when nothing was recorded, since the next line reads the first message.
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, ResourceText(5404));
    CMessageScript::End();
    // A refused start leaves no preview window behind.
    EXPECT_EQ(button->Preview(), nullptr);
    // Covers the same variable as the setting above; locals are destroyed in reverse order, so
    // this one ends first.
    ScopedEnvironment no_sandbox("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    // The same call gave false a moment ago, so the answer has to follow the environment of the
    // moment and must not be remembered.
    EXPECT_TRUE(HtmlPreviewCanStart());
}

// Pages shown by the preview window, with the tests' own web server as the site and a second
// one as another host.
class HtmlPreviewTest : public DatabaseTest {
  protected:
    // The base class goes first, so that the server name and port saved here are those the session
    // has after its set-up. Only the name is replaced afterwards; the port stays the database's
    // own.
    void SetUp() override {
        DatabaseTest::SetUp();
        server_name_ = CDbSession::ServerName();
        port_ = CDbSession::Port();
        // Addresses are built from the login host: this one is the site's web server.
        CDbSession::SetServer(FromNarrow(site_.Origin()), port_);
        site_.Route("/pictures/red.png", HttpTestServer::Answer::Complete(
                                             200, RedPng(), 0, "Content-Type: image/png\r\n"));
    }
    void TearDown() override {
        // The session gets its database server back before the base class cleans up.
        CDbSession::SetServer(server_name_, port_);
        DatabaseTest::TearDown();
    }

    // The path ends in a slash, so the relative "pictures/red.png" resolves to /pictures/red.png,
    // the route set up above.
    QUrl Site() const { return QUrl(Address(site_, "/")); }

    // A fixture is built anew for each test, so both servers start without any requests recorded.
    HttpTestServer site_;
    HttpTestServer other_;
    std::u16string server_name_;
    int port_ = 0;
};

TEST_F(HtmlPreviewTest, TheNewsPreviewShowsARelativePictureFromTheSite) {
    CNewsDlg editor(0);
    auto* content = FindControl<QPlainTextEdit>(&editor, CNewsDlg::kContentId);
    const QString taken = Address(other_, "/taken.png");
    content->setPlainText(QStringLiteral("<p>红色</p>\n<img src=\"pictures/red.png\"><img src=\"") +
                          taken + QStringLiteral("\">"));
    auto* button = FindControl<CHtmlPreviewButton>(&editor, CHtmlPreviewButton::kControlId);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("预览"));
    button->click();
    CHtmlPreviewDlg* preview = button->Preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Site(), Site());
    // The editor holds bare line feeds; the preview gets them as carriage return and line feed.
    EXPECT_TRUE(preview->Html().startsWith(QStringLiteral("<p>红色</p>\r\n<img")))
        << "the text as it would be stored";
    ASSERT_TRUE(WaitShown(preview));
    EXPECT_TRUE(Asked(site_, "/pictures/red.png"));
    for (const HttpTestServer::Received& request : site_.Requests()) {
        EXPECT_NE(request.Header("User-Agent").find("Chrome/"), std::string::npos)
            << "asked as the engine asks: " << request.Header("User-Agent");
    }
    EXPECT_EQ(Evaluate(preview->Page(), QStringLiteral("document.images[0].naturalWidth + ' ' + "
                                                       "document.images[1].naturalWidth"))
                  .toString(),
              QStringLiteral("8 0"))
        << "the site's picture is shown, the other host's not";
    // The refused address is listed in full and once, and the site's own picture is not in the
    // list.
    EXPECT_EQ(preview->Refused(), QStringList{taken});
    EXPECT_EQ(Targets(other_), std::vector<std::string>{});

    // Mended, the text is shown again in the same window, with nothing left refused.
    content->setPlainText(
        QStringLiteral("<p id=\"second\">蓝色</p><img src=\"/pictures/red.png\">"));
    // Made before the click, so that a Shown emitted at any moment after it is counted.
    QSignalSpy shown(preview, &CHtmlPreviewDlg::Shown);
    button->click();
    EXPECT_EQ(button->Preview(), preview);
    ASSERT_TRUE(shown.wait(kLoadMs));
    // The element exists only in the second text, so the answer is empty if the old page is still
    // there.
    EXPECT_EQ(Evaluate(preview->Page(), QStringLiteral("document.getElementById('second') ? "
                                                       "document.body.textContent : ''"))
                  .toString(),
              QStringLiteral("蓝色"));
    EXPECT_TRUE(preview->Refused().isEmpty()) << preview->Refused().join(u' ').toStdString();
}

// A long text (a MEDIUMTEXT column holds up to 16 MB) is shown whole: the engine's own way of
// showing a text (a data: address) stops at 2 MB of address, some 700 000 Chinese characters.
TEST_F(HtmlPreviewTest, ALongPageIsShownWhole) {
    // Each of these characters takes 3 bytes in UTF-8, 2 400 000 in all, which is over 2 MB even
    // before any escaping in an address.
    const QString long_text(800000, QChar(u'字'));
    CHtmlPreviewDlg preview(Site());
    preview.show();
    preview.ShowHtml(QStringLiteral("<p>") + long_text +
                     QStringLiteral("</p><img src=\"pictures/red.png\">"));
    ASSERT_TRUE(WaitShown(&preview));
    // The length counts UTF-16 units, one for each of these characters, and the picture adds no
    // text. A page cut short would give a smaller number or lose the picture at its end.
    EXPECT_EQ(Evaluate(preview.Page(), QStringLiteral("document.body.textContent.length + ' ' + "
                                                      "document.images[0].naturalWidth"))
                  .toString(),
              QStringLiteral("800000 8"));
}

// Each kind of article shows its text on the site as HTML: each has the preview beside it.
TEST_F(HtmlPreviewTest, EveryKindOfArticleHasAPreviewOfItsText) {
    for (const int kind : {CArticleDlg::kFanArticleTemplate, CArticleDlg::kScheduleTemplate,
                           CArticleDlg::kProgrammeTemplate, CArticleDlg::kUpdateTemplate,
                           CArticleDlg::kQuotationTemplate}) {
        SCOPED_TRACE(kind);
        CArticleDlg editor(kind, 0, 3, 3);
        auto* button = FindControl<CHtmlPreviewButton>(&editor, CHtmlPreviewButton::kControlId);
        ASSERT_NE(button, nullptr);
        FindControl<QPlainTextEdit>(&editor, CArticleDlg::kContentId)
            ->setPlainText(QStringLiteral("<p>a\nb</p>"));
        // Asked of the button without a click, so no preview window is opened. The line feed comes
        // back as carriage return and line feed here too.
        EXPECT_EQ(button->Page(), QStringLiteral("<p>a\r\nb</p>"));
    }
}

TEST_F(HtmlPreviewTest, ScriptsDoNotRunAndNothingComesFromAnotherHost) {
    // The other host has a real picture to give, so a request let through would succeed and show
    // up.
    other_.Route("/picture.png", HttpTestServer::Answer::Complete(200, RedPng()));
    const std::string site = "http://" + site_.Origin();
    const std::string other = "http://" + other_.Origin();
    // The same server by another name is another host too.
    const std::string renamed = "http://localhost:" + std::to_string(site_.Port());
    // The page tries one way after another of reaching out: a stylesheet, scripts from a file and
    // inline, a fetch, pictures by full and scheme-relative address, and a frame.
    const QString page = QString::fromStdString(
        "<html><head><title>page</title>"
        "<link rel=\"stylesheet\" href=\"" +
        other +
        "/style.css\">"
        "<script src=\"" +
        other +
        "/script.js\"></script>"
        "<script>document.title = 'ran'; new Image().src = '" +
        site +
        "/from-script';"
        "fetch('" +
        other +
        "/fetched');</script>"
        "</head><body><p>kept</p>"
        "<img src=\"" +
        other +
        "/picture.png\">"
        "<img src=\"//" +
        other_.Origin() +
        "/scheme-relative.png\">"
        "<img src=\"" +
        renamed +
        "/renamed.png\">"
        "<img src=\"pictures/red.png\">"
        "<iframe src=\"" +
        other +
        "/frame.html\"></iframe>"
        "<noscript><img src=\"pictures/red.png?noscript\"></noscript>"
        "</body></html>");
    CHtmlPreviewDlg preview(Site());
    preview.show();
    preview.ShowHtml(page);
    ASSERT_TRUE(WaitShown(&preview));
    // Shown does not prove that nothing more will be asked, so the checks for absent requests come
    // after a pause.
    Linger(kStragglerMs);

    EXPECT_EQ(Targets(other_), std::vector<std::string>{}) << "the other host was never asked";
    // This address is on the site itself, where the filter would let it pass, so its absence shows
    // that the script did not run and not merely that a request was stopped.
    EXPECT_FALSE(Asked(site_, "/from-script")) << "the script did not run";
    EXPECT_FALSE(Asked(site_, "/renamed.png"));
    EXPECT_TRUE(Asked(site_, "/pictures/red.png")) << "the site's own picture still loads";
    EXPECT_EQ(Evaluate(preview.Page(), QStringLiteral("document.title")).toString(),
              QStringLiteral("page"));
    const QStringList refused = preview.Refused();
    // Neither script.js nor /fetched is expected in the list, since with scripts off the page need
    // not ask for them. Looking for each address by itself leaves the order of the list open.
    for (const std::string& address :
         {other + "/style.css", other + "/picture.png", other + "/scheme-relative.png",
          renamed + "/renamed.png", other + "/frame.html"}) {
        EXPECT_TRUE(refused.contains(QString::fromStdString(address)))
            << address << " not among " << refused.join(u' ').toStdString();
    }
}

TEST_F(HtmlPreviewTest, APageOfAnotherHostIsNotLoaded) {
    struct Case {
        const char* what;
        // "@" stands for the other host's page.
        const char* page;
        // Named below the page: what the page holds; a refresh of the page is not followed at all.
        bool named;
    };
    // The last page has no "@" in it: the other host's address comes only from the site's answer
    // to /moved.
    const Case cases[] = {
        {"a refresh", "<meta http-equiv=\"refresh\" content=\"0; url=@\"><p>here</p>", false},
        {"a frame", "<p>here</p><iframe src=\"@\"></iframe>", true},
        {"a redirect of the site's own page", "<p>here</p><iframe src=\"/moved\"></iframe>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A server for each case, so that a request seen here belongs to this case alone. Its
        // address is new as well, so /moved is routed again below.
        HttpTestServer other;
        other.Route("/elsewhere", HttpTestServer::Answer::Complete(200, "<p>elsewhere</p>"));
        const QString elsewhere = Address(other, "/elsewhere");
        site_.Route("/moved", HttpTestServer::Answer::Redirect(302, elsewhere.toStdString()));
        CHtmlPreviewDlg preview(Site());
        preview.show();
        preview.ShowHtml(QString::fromUtf8(c.page).replace(u'@', elsewhere));
        ASSERT_TRUE(WaitShown(&preview));
        Linger(kStragglerMs);
        EXPECT_EQ(Targets(other), std::vector<std::string>{});
        // A frame's document is not part of the outer page's text, so "here" shows that the page
        // itself is still the one handed over. Whether a frame was loaded is told by the requests
        // above.
        EXPECT_EQ(Evaluate(preview.Page(), QStringLiteral("document.body.textContent")).toString(),
                  QStringLiteral("here"));
        EXPECT_EQ(preview.Refused().contains(elsewhere), c.named);
    }
}

// A redirect on the site is followed, one to another host is not. The engine itself would follow
// both (Qt WebEngine 6.4 asks the request filter about a redirect and goes on whatever it says):
// the preview fetches what comes from the site itself.
TEST_F(HtmlPreviewTest, ARedirectOfTheSitesPictureIsFollowedOnlyOnTheSite) {
    HttpTestServer other;
    other.Route("/elsewhere.png", HttpTestServer::Answer::Complete(200, RedPng()));
    const QString elsewhere = Address(other, "/elsewhere.png");
    site_.Route("/moved.png", HttpTestServer::Answer::Redirect(302, elsewhere.toStdString()));
    // The page does not name /pictures/red.png itself, so a request for it can only come from
    // following this redirect.
    site_.Route("/renamed.png", HttpTestServer::Answer::Redirect(301, "/pictures/red.png"));
    CHtmlPreviewDlg preview(Site());
    preview.show();
    preview.ShowHtml(QStringLiteral("<img src=\"/moved.png\"><img src=\"renamed.png\">"));
    ASSERT_TRUE(WaitShown(&preview));
    Linger(kStragglerMs);
    EXPECT_EQ(Targets(other), std::vector<std::string>{});
    EXPECT_TRUE(Asked(site_, "/moved.png"));
    EXPECT_TRUE(Asked(site_, "/pictures/red.png"));
    // The first picture stays empty because its redirect leaves the site; the second arrives with
    // its full width.
    EXPECT_EQ(Evaluate(preview.Page(), QStringLiteral("document.images[0].naturalWidth + ' ' + "
                                                      "document.images[1].naturalWidth"))
                  .toString(),
              QStringLiteral("0 8"));
    // What is listed is the address the redirect led to, not /moved.png, which was asked for and
    // answered.
    EXPECT_EQ(preview.Refused(), QStringList{elsewhere});
}

}  // namespace
