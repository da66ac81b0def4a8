/*
 * Ties a text box of HTML to its colouring and its preview window. The constructor attaches a
 * highlighter to the box's document, and each click asks page_ for the current text and hands it
 * to the window. The window is made at the first click and deletes itself when closed, which
 * clears preview_, so the next click makes a new one.
 */
#include "shell/html_preview_button.h"

#include <QPlainTextEdit>

#include "data/db_session.h"
#include "shell/control_id.h"
#include "shell/html_highlighter.h"
#include "shell/html_preview_dlg.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/text_binding.h"
#include "site/site_web_address.h"

namespace {

constexpr int kPreviewCaption = 5403;
constexpr int kNoPreviewAsRoot = 5404;

}  // namespace

QUrl SitePreviewAddress() {
    return QUrl(ToQString(OnSiteWebServer(u"http://" + CDbSession::ServerName() + u"/")));
}

CHtmlPreviewButton::CHtmlPreviewButton(QPlainTextEdit* text, QWidget* parent,
                                       std::function<QString()> page)
    : QPushButton(ResourceText(kPreviewCaption), parent),
      text_(text),
      page_(std::move(page)),
      highlighter_(new CHtmlHighlighter(text->document())) {
    SetControlId(this, kControlId);
    if (!page_) {
        page_ = [text] { return ToQString(CTextBinding::StoredText(*text)); };
    }
    connect(this, &QPushButton::clicked, this, &CHtmlPreviewButton::ShowPreview);
}

// The preview's parent is the surrounding window, not this button, so it would otherwise outlive
// the button. If it was closed already, the pointer is null and the delete does nothing.
CHtmlPreviewButton::~CHtmlPreviewButton() {
    delete preview_.data();
}

void CHtmlPreviewButton::SetHtml(bool html) {
    setEnabled(html);
    // Whether the highlighter has a document serves as the record of the current mode, so a
    // repeated call does not recolour the text.
    if (html == (highlighter_->document() != nullptr)) {
        return;
    }
    highlighter_->setDocument(html ? text_->document() : nullptr);
    if (html) {
        highlighter_->rehighlight();
    }
}

void CHtmlPreviewButton::ShowPreview() {
    // Asked before the dialog is made, since its constructor already sets up the page engine's
    // profile.
    if (!HtmlPreviewCanStart()) {
        ShowMessage(window(), kNoPreviewAsRoot, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    if (preview_ == nullptr) {
        preview_ = new CHtmlPreviewDlg(SitePreviewAddress(), window());
        preview_->setAttribute(Qt::WA_DeleteOnClose);
    }
    preview_->ShowHtml(Page());
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
}
