#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class CSiteRequestFilter;
class QNetworkAccessManager;
class QNetworkReply;
class QWebEngineUrlRequestJob;

// Fetches what a page preview takes from the site itself, on behalf of the page engine: the
// request filter hands every request for the site to it (under the schemes "venlora-http" and
// "venlora-https", which stand for the site's own http and https). It asks the site's web server
// and follows a redirect only while it stays on the site; a redirect elsewhere is refused (and
// noted by the filter), so nothing of the page comes from another host even through the site.
// Only GET is fetched. The page being previewed is answered from memory, at an address of the
// site, so that it has the site's place (relative addresses) and no limit on its length.
class CSiteSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    static constexpr int kMostRedirects = 5;

    CSiteSchemeHandler(const QUrl& site, CSiteRequestFilter* filter, QObject* parent = nullptr);
    ~CSiteSchemeHandler() override;

    // Registers the two schemes with the page engine; before the application object is made.
    static void RegisterSchemes();
    // The scheme that stands for the site's address (http → venlora-http), and back.
    static QUrl ToFetched(const QUrl& address);
    static QUrl FromFetched(const QUrl& fetched);
    static bool IsFetched(const QUrl& address);

    // The page to answer for address (one of the site's) instead of asking the site: the text
    // being previewed. It stays until another takes its place.
    void SetPage(const QUrl& address, const QByteArray& html);
    // Sent with each request, so that the site answers as it answers the engine.
    void SetUserAgent(const QString& agent) { user_agent_ = agent; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    void Fetch(QPointer<QWebEngineUrlRequestJob> job, const QUrl& address, int redirects);
    void Answer(QPointer<QWebEngineUrlRequestJob> job, QNetworkReply* reply, int redirects);

    QUrl site_;
    QUrl page_address_;
    QByteArray page_;
    QString user_agent_;
    CSiteRequestFilter* filter_;
    QNetworkAccessManager* network_;
};
