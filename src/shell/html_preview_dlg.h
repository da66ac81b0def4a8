#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <memory>

class CSiteRequestFilter;
class CSiteSchemeHandler;
class QLabel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// Called before the application object is made: the page engine shares its drawing contexts
// with the widgets, and learns the schemes that stand for the site (CSiteSchemeHandler).
void PrepareHtmlPreview();
// Whether the page engine can start in this process. Run as root, Chromium ends the whole program
// unless its sandbox was turned off by hand (QTWEBENGINE_DISABLE_SANDBOX, or --no-sandbox in
// QTWEBENGINE_CHROMIUM_FLAGS): the preview is then refused instead.
bool HtmlPreviewCanStart();

// A window that shows HTML as a browser shows it on the site: relative addresses are read against
// the site's own address, so its pictures and style sheets load from the site's web server. The
// page runs no script, loads no plug-in, keeps nothing on disk (a profile of its own, off the
// record), and asks no host but the site's: every other request is refused and named below the
// page, so that a picture taken from another site shows up before the page goes live. Links are
// not followed: the window shows the one page it was given.
class CHtmlPreviewDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CHtmlPreviewDlg(const QUrl& site, QWidget* owner = nullptr);
    ~CHtmlPreviewDlg() override;

    // Shows html (again), read against the site's address.
    void ShowHtml(const QString& html);

    const QUrl& Site() const { return site_; }
    const QString& Html() const { return html_; }
    QWebEnginePage* Page() const;
    // The addresses refused since the page was last shown, each once.
    QStringList Refused() const;

  signals:
    // The page and what it holds finished loading (ok false: the page itself failed).
    void Shown(bool ok);

  private:
    void ShowRefused();

    QUrl site_;
    QString html_;
    // Owned in this order so that the page goes before its profile, and the profile before the
    // filter and the handler it calls.
    std::unique_ptr<CSiteRequestFilter> filter_;
    std::unique_ptr<CSiteSchemeHandler> fetcher_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEnginePage> page_;
    QWebEngineView* view_ = nullptr;
    QLabel* notice_ = nullptr;
};
