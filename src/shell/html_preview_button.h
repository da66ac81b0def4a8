#pragma once

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QUrl>

#include <functional>

#include "shell/html_preview_dlg.h"

class CHtmlHighlighter;
class QPlainTextEdit;

// The site's address that a preview reads relative addresses against: the web server of the
// login host, or the deployment's SiteWebAddress, at its root.
QUrl SitePreviewAddress();

// The "预览" button beside a text box of HTML: it colours the HTML in the box and shows the page
// it makes in a preview window (one per button, shown again with the text as it is now at each
// click). The page is the box's text as it would be stored, unless the owner gives a function
// that makes it (a template merged with sample values, say).
class CHtmlPreviewButton : public QPushButton {
    Q_OBJECT
  public:
    static constexpr int kControlId = 5410;

    explicit CHtmlPreviewButton(QPlainTextEdit* text, QWidget* parent,
                                std::function<QString()> page = {});
    ~CHtmlPreviewButton() override;

    // For a text that is HTML only when the operator says so: off, the button is disabled and
    // the box shows plain text.
    void SetHtml(bool html);
    // The page the preview shows now.
    QString Page() const { return page_(); }
    // The open preview window, if any.
    CHtmlPreviewDlg* Preview() const { return preview_; }
    // Opens (or brings forward) the preview window with the page as it is now.
    void ShowPreview();

  private:
    QPlainTextEdit* text_;
    std::function<QString()> page_;
    CHtmlHighlighter* highlighter_;
    QPointer<CHtmlPreviewDlg> preview_;
};
