#include "shell/busy_line.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "shell/qt_text.h"

namespace {

constexpr int kCancelString = 4305;
constexpr int kCancellingString = 4306;

}  // namespace

CBusyLine::CBusyLine(QWidget* window, std::function<void()> cancel)
    : QFrame(window),
      cancel_(std::move(cancel)),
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
    connect(cancel_button_, &QPushButton::clicked, this, [this] { cancel_(); });
    // Keys go to the focused widget, wherever it is in the window: they are looked at on their
    // way there.
    qApp->installEventFilter(this);
    FitToWindow();
}

bool CBusyLine::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == parentWidget()) {
        FitToWindow();
        return false;
    }
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) ||
        !watched->isWidgetType() || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
        return false;
    }
    const QWidget* window = parentWidget();
    const auto* widget = static_cast<QWidget*>(watched);
    if (window == nullptr || (widget != window && !window->isAncestorOf(widget))) {
        return false;
    }
    // Taken as a key press, not as a shortcut of the window's; the press then cancels.
    event->accept();
    if (type == QEvent::KeyPress && cancel_button_->isEnabled()) {
        cancel_();
    }
    return true;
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
