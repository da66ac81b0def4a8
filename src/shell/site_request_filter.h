#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// The request filter of a page preview: it lets through only what the site's own web server
// serves (same scheme, host and port as the site's address) and inline data, and refuses every
// other request of the page (pictures, style sheets, frames, scripts). It notes each address it
// refused. A request for the site goes to CSiteSchemeHandler, which fetches it: Qt WebEngine asks
// the filter about a redirect too, but follows it even when the filter refuses it.
class CSiteRequestFilter : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
  public:
    explicit CSiteRequestFilter(const QUrl& site, QObject* parent = nullptr);

    // Whether a request for address may go out when the page belongs to site.
    static bool Allows(const QUrl& site, const QUrl& address);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // Notes an address that the page refused itself (a frame's navigation elsewhere).
    void NoteRefused(const QUrl& address);

    // Every address refused so far, each once, in the order first refused.
    const QStringList& Refused() const { return refused_; }
    // Starts the list again (for a page shown anew).
    void ClearRefused() { refused_.clear(); }

  signals:
    void RequestRefused(const QUrl& address);

  private:
    QUrl site_;
    QStringList refused_;
};
