#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// The request filter of a page preview: it lets through only what the site's own web server
// serves (same scheme, host and port as the site's address) and inline data, and refuses every
// other request of the page (pictures, style sheets, frames, scripts). It notes each address it
// refused. Qt WebEngine 6.4 asks it about a redirect as well but follows the redirect even when
// refused: the preview page stops a frame's redirect itself; a picture or style sheet of the site
// that redirects elsewhere is still fetched from there.
class CSiteRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
  public:
    CSiteRequestFilter(const QUrl& site, QObject* parent = nullptr);

    // Whether a request for address may go out when the page belongs to site.
    static bool Allows(const QUrl& site, const QUrl& address);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // Notes an address that the page refused itself (a frame's navigation elsewhere).
    void NoteRefused(const QUrl& address);

    // Every address refused so far, each once, in the order first refused.
    const QStringList& Refused() const { return refused_; }

  signals:
    void RequestRefused(const QUrl& address);

  private:
    QUrl site_;
    QStringList refused_;
};
