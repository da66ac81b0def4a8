/*
 * Shows one HTML text in a Qt WebEngine page that is confined to the site. The constructor puts
 * the request filter and the scheme handler into a private profile and turns off the page's
 * features. ShowHtml then gives the text to the handler and loads its address, and CPreviewPage
 * lets that one navigation through. Requests refused on the way are collected in the filter, whose
 * signal brings up the notice under the page. PrepareHtmlPreview has to run once before all this.
 */
#include "shell/html_preview_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

#include "shell/qt_text.h"
#include "shell/site_request_filter.h"
#include "shell/site_scheme_handler.h"

namespace {

constexpr int kPreviewTitle = 5400;
constexpr int kRefusedNotice = 5401;
constexpr int kRendererEnded = 5402;
// The refused addresses named in the notice; the rest are counted.
constexpr int kNamedRefusals = 3;

// The page follows no link and no refresh: only the load of the text it was given goes ahead.
// Frames inside it may load from the site only.
class CPreviewPage : public QWebEnginePage {
  public:
    CPreviewPage(const QUrl& site, CSiteRequestFilter* filter, QWebEngineProfile* profile,
                 QObject* parent)
        : QWebEnginePage(profile, parent), site_(site), filter_(filter) {}

    // Call it right before each load: without it acceptNavigationRequest turns down the dialog's
    // own page as well.
    void ExpectLoad() { expecting_load_ = true; }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
        Q_UNUSED(type);
        if (!main_frame) {
            // A frame's address may come in the handler's own scheme. It is turned back into the
            // site's form first, so that the comparison and the notice both use the real address.
            const QUrl address =
                CSiteSchemeHandler::IsFetched(url) ? CSiteSchemeHandler::FromFetched(url) : url;
            if (CSiteRequestFilter::Allows(site_, address)) {
                return true;
            }
            // The navigation ends here, so the refusal is recorded here for the notice to name it.
            filter_->NoteRefused(address);
            return false;
        }
        // The permission is good for one main-frame navigation. The load asked for by ShowHtml
        // uses it up, and a link or refresh after that finds it false.
        const bool expected = expecting_load_;
        expecting_load_ = false;
        return expected;
    }

  private:
    QUrl site_;
    CSiteRequestFilter* filter_;
    bool expecting_load_ = false;
};

// Applied to the profile and to the page. The two attributes set to true fit the same aim: the
// WebRTC one is a restriction when on, and images are what the preview is meant to show.
void TurnOffEverythingButPictures(QWebEngineSettings* settings) {
    using S = QWebEngineSettings;
    for (const S::WebAttribute attribute :
         {S::JavascriptEnabled, S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard,
          S::JavascriptCanPaste, S::PluginsEnabled, S::PdfViewerEnabled, S::LocalStorageEnabled,
          S::LocalContentCanAccessRemoteUrls, S::LocalContentCanAccessFileUrls,
          S::HyperlinkAuditingEnabled, S::DnsPrefetchEnabled, S::AutoLoadIconsForPage,
          S::NavigateOnDropEnabled, S::ScreenCaptureEnabled, S::WebGLEnabled,
          S::Accelerated2dCanvasEnabled, S::AllowRunningInsecureContent,
          S::AllowGeolocationOnInsecureOrigins}) {
        settings->setAttribute(attribute, false);
    }
    settings->setAttribute(S::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(S::AutoLoadImages, true);
}

}  // namespace

void PrepareHtmlPreview() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CSiteSchemeHandler::RegisterSchemes();
}

bool HtmlPreviewCanStart() {
    // The flags are compared as whole words split at spaces, so --no-sandbox is found among other
    // flags, but not as a part of a longer one.
    return geteuid() != 0 || !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
               .split(u' ', Qt::SkipEmptyParts)
               .contains(QStringLiteral("--no-sandbox"));
}

CHtmlPreviewDlg::CHtmlPreviewDlg(const QUrl& site, QWidget* owner)
    : QDialog(owner),
      site_(site),
      filter_(std::make_unique<CSiteRequestFilter>(site)),
      fetcher_(std::make_unique<CSiteSchemeHandler>(site, filter_.get())),
      // A profile without a storage name is off the record: cache and cookies stay in memory
      // and go with it.
      profile_(std::make_unique<QWebEngineProfile>()) {
    setWindowTitle(ResourceText(kPreviewTitle));
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    profile_->setUrlRequestInterceptor(filter_.get());
    fetcher_->SetUserAgent(profile_->httpUserAgent());
    for (const char* scheme : {"venlora-http", "venlora-https"}) {
        profile_->installUrlSchemeHandler(scheme, fetcher_.get());
    }
    TurnOffEverythingButPictures(profile_->settings());
    // The page gets no parent, which leaves page_ as its only owner and the member order in charge
    // of when it goes.
    page_ = std::make_unique<CPreviewPage>(site, filter_.get(), profile_.get(), nullptr);
    TurnOffEverythingButPictures(page_->settings());

    view_ = new QWebEngineView(this);
    view_->setPage(page_.get());
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    notice_ = new QLabel(this);
    notice_->setWordWrap(true);
    // The notice quotes addresses taken from the page, which a label could otherwise read as
    // markup.
    notice_->setTextFormat(Qt::PlainText);
    notice_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_, 1);
    layout->addWidget(notice_);
    resize(800, 600);

    connect(filter_.get(), &CSiteRequestFilter::RequestRefused, this,
            &CHtmlPreviewDlg::ShowRefused);
    connect(page_.get(), &QWebEnginePage::loadFinished, this, &CHtmlPreviewDlg::Shown);
    // If the renderer process ends, this text takes the place of any list of refusals; the next
    // ShowHtml hides it again.
    connect(page_.get(), &QWebEnginePage::renderProcessTerminated, this, [this] {
        notice_->setText(ResourceText(kRendererEnded));
        notice_->show();
    });
}

// The members are destroyed before the QWidget base deletes its children. Left to the base, the
// view would outlast page_.
CHtmlPreviewDlg::~CHtmlPreviewDlg() {
    // The view goes before the page it shows.
    delete view_;
}

void CHtmlPreviewDlg::ShowHtml(const QString& html) {
    html_ = html;
    // Emptied before the load starts, so that the refusals counted afterwards belong to this page.
    filter_->ClearRefused();
    notice_->hide();
    static_cast<CPreviewPage*>(page_.get())->ExpectLoad();
    // Shown at the site's root, as the site's own pages are; from memory, at an address the site
    // itself would hardly use.
    const QUrl address = site_.resolved(QUrl(QStringLiteral("/?venlora-preview")));
    // The handler needs the bytes before the load asks for them. The address begins with "/", so
    // any path in site_ is dropped and relative addresses resolve from the root.
    fetcher_->SetPage(address, html.toUtf8());
    page_->load(CSiteSchemeHandler::ToFetched(address));
}

QWebEnginePage* CHtmlPreviewDlg::Page() const {
    return page_.get();
}

QStringList CHtmlPreviewDlg::Refused() const {
    return filter_->Refused();
}

// Runs at each refusal signal, so the notice grows while the page loads. With five refused
// addresses it gives the count 5, the first three and "…"; with three it names them all without
// "…".
void CHtmlPreviewDlg::ShowRefused() {
    const QStringList& refused = filter_->Refused();
    QStringList named = refused.mid(0, kNamedRefusals);
    if (refused.size() > kNamedRefusals) {
        named.append(QStringLiteral("…"));
    }
    notice_->setText(WithValues(ResourceText(kRefusedNotice), {QString::number(refused.size()),
                                                               named.join(QStringLiteral("，"))}));
    notice_->show();
}
