/*
 * Shows a text and a cancel button in a strip laid over the bottom of its parent window. The owner
 * supplies the cancel callback and updates the text; the strip itself keeps no time and ends no
 * wait.
 */
#include "shell/busy_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "shell/qt_text.h"

namespace {

constexpr int kCancelString = 4305;
constexpr int kCancellingString = 4306;

}  // namespace

CBusyLine::CBusyLine(QWidget* window, std::function<void()> cancel)
    : QFrame(window),
      text_(new QLabel(this)),
      cancel_button_(new QPushButton(ResourceText(kCancelString), this)) {
    setObjectName(QStringLiteral("busyLine"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    text_->setForegroundRole(QPalette::ToolTipText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(text_, 1);
    layout->addWidget(cancel_button_);
    // A click on the button must not take the focus from the field the operator was in.
    cancel_button_->setFocusPolicy(Qt::NoFocus);
    // The callback is called without a check, so the owner must pass a non-empty one.
    connect(cancel_button_, &QPushButton::clicked, this,
            [cancel = std::move(cancel)] { cancel(); });
    FitToWindow();
}

void CBusyLine::SetText(const QString& text) {
    text_->setText(text);
}

QString CBusyLine::Text() const {
    return text_->text();
}

// Nothing in this class enables the button again, so another wait needs a new line.
void CBusyLine::ShowCancelling() {
    cancel_button_->setEnabled(false);
    text_->setText(ResourceText(kCancellingString));
}

void CBusyLine::FitToWindow() {
    const QWidget* window = parentWidget();
    if (window == nullptr) {
        return;
    }
    const int height = sizeHint().height();
    // In a window 600 high, a hint of 30 puts the line at y 570. The size is read only now, so
    // this must run again after a resize.
    setGeometry(0, window->height() - height, window->width(), height);
    raise();
}
