#include "shell/interface_waiter.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <thread>

#include "data/background_job.h"
#include "shell/busy_line.h"
#include "shell/qt_text.h"

namespace {

constexpr int kConnectString = 4300;
constexpr int kReadString = 4301;
constexpr int kWriteString = 4302;
constexpr int kSiteCallString = 4303;
constexpr int kElapsedString = 4304;
constexpr int kCancelledString = 4307;
// How often the seconds on the line are brought up to date.
constexpr int kTickMs = 250;

struct WaiterState {
    bool installed = false;
    std::thread::id interface_thread;
    bool waiting = false;
    QPointer<CBusyLine> line;
    QMetaObject::Connection idle_connection;
};

WaiterState& State() {
    static WaiterState state;
    return state;
}

// The window the operator is looking at: a modal dialog when one is open, else the active window,
// else the main window or any window that shows.
QWidget* WindowForLine() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    QWidget* any = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowType() == Qt::Popup ||
            widget->windowType() == Qt::ToolTip) {
            continue;
        }
        if (qobject_cast<QMainWindow*>(widget) != nullptr) {
            return widget;
        }
        if (any == nullptr) {
            any = widget;
        }
    }
    return any;
}

bool IsInputEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// Holds the operator's input back from everything but the busy line while a wait runs.
class InputGate : public QObject {
  public:
    explicit InputGate(std::function<void()> cancel) : cancel_(std::move(cancel)) {
        qApp->installEventFilter(this);
    }
    ~InputGate() override { qApp->removeEventFilter(this); }

    void SetLine(CBusyLine* line) { line_ = line; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Shortcut) {
            return true;
        }
        if (!watched->isWidgetType()) {
            // Window-level events reach the widgets next, and are judged there.
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        // A window asked to close stays; a popup closes as it always does.
        if (type == QEvent::Close && widget->isWindow() && widget->windowType() != Qt::Popup) {
            event->ignore();
            return true;
        }
        if (type == QEvent::ShortcutOverride) {
            // Every key comes here as a key press instead of setting off a shortcut, which would
            // take it before the gate sees it (a view's own Esc).
            event->accept();
            return true;
        }
        if (!IsInputEvent(type)) {
            return false;
        }
        if (line_ != nullptr && (widget == line_ || line_->isAncestorOf(widget))) {
            return false;
        }
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            line_ != nullptr) {
            cancel_();
        }
        return true;
    }

  private:
    std::function<void()> cancel_;
    QPointer<CBusyLine> line_;
};

}  // namespace

void CInterfaceWaiter::Install() {
    WaiterState& state = State();
    if (state.installed) {
        return;
    }
    state.installed = true;
    state.interface_thread = std::this_thread::get_id();
    CStatementWaiter::SetRunner(&CInterfaceWaiter::Run);
    // A cancelled action that showed no message of its own says so in the main window's status
    // line once it is over.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        state.idle_connection =
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
                if (State().waiting || !CStatementWaiter::TakeCancelNotice()) {
                    return;
                }
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* main = qobject_cast<QMainWindow*>(widget)) {
                        main->statusBar()->showMessage(ResourceText(kCancelledString), 10000);
                        break;
                    }
                }
            });
    }
}

void CInterfaceWaiter::Uninstall() {
    WaiterState& state = State();
    if (!state.installed) {
        return;
    }
    state.installed = false;
    QObject::disconnect(state.idle_connection);
    CStatementWaiter::SetRunner({});
}

CBusyLine* CInterfaceWaiter::ShownLine() {
    const QPointer<CBusyLine>& line = State().line;
    return line != nullptr && line->isVisible() ? line.data() : nullptr;
}

QString CInterfaceWaiter::WaitText(CStatementWaiter::Kind kind, const QString& detail) {
    int text = kReadString;
    switch (kind) {
        case CStatementWaiter::Kind::kConnect:
            text = kConnectString;
            break;
        case CStatementWaiter::Kind::kRead:
            text = kReadString;
            break;
        case CStatementWaiter::Kind::kWrite:
            text = kWriteString;
            break;
        case CStatementWaiter::Kind::kSiteCall:
            text = kSiteCallString;
            break;
    }
    return WithValues(ResourceText(text), {detail});
}

CStatementWaiter::Outcome CInterfaceWaiter::Run(const CStatementWaiter::Request& request) {
    using Outcome = CStatementWaiter::Outcome;
    // Threads of their own (list readers, kills) wait where they are.
    if (std::this_thread::get_id() != State().interface_thread) {
        request.work();
        return Outcome::kDone;
    }
    WaiterState& state = State();
    if (state.waiting) {
        // Something that ran while the link waited wants it too: it must not be used twice at once.
        return Outcome::kRefused;
    }
    if (CStatementWaiter::CancelNoticePending()) {
        // The operator cancelled the action this wait belongs to, and it has not said so yet: what
        // it would still wait for (a reconnect, the write after the read) is given up as well.
        return Outcome::kRefused;
    }
    QElapsedTimer clock;
    clock.start();
    const std::shared_ptr<CBackgroundJob> job = CBackgroundJob::Start(request.work);
    if (job->WaitFor(kQuietWaitMs)) {
        return Outcome::kDone;
    }
    state.waiting = true;
    QEventLoop loop;
    bool cancelled = false;
    const auto cancel = [&] {
        // A wait that has just ended is not cancelled any more.
        if (cancelled || job->Done()) {
            return;
        }
        cancelled = true;
        if (request.cancel) {
            request.cancel();
        }
        if (state.line != nullptr) {
            state.line->ShowCancelling();
        }
        if (request.may_leave_running) {
            loop.quit();
        }
    };
    InputGate gate(cancel);
    // Busy, yet the window answers: the pointer says both.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const QString what = WaitText(request.kind, ToQString(request.detail));
    const auto show = [&] {
        if (cancelled || job->Done()) {
            return;
        }
        const QString text = WithValues(
            ResourceText(kElapsedString),
            {what, QString::number(static_cast<double>(clock.elapsed()) / 1000, 'f', 1)});
        if (state.line == nullptr) {
            QWidget* window = WindowForLine();
            if (window == nullptr) {
                return;
            }
            state.line = new CBusyLine(window, cancel);
            gate.SetLine(state.line);
            state.line->SetText(text);
            state.line->FitToWindow();
            state.line->show();
        } else {
            state.line->SetText(text);
        }
    };
    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, show);
    QTimer::singleShot(std::max<qint64>(0, kShowAfterMs - clock.elapsed()), &tick, [&] {
        show();
        tick.start();
    });
    if (job->SetOnDone(
            [&loop] { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); })) {
        // An exit of the whole program also ends this loop: the work is waited for all the same.
        while (!job->Done() && !(cancelled && request.may_leave_running)) {
            if (loop.exec() < 0) {
                // The program is ending and no loop runs any more: the work is waited for here.
                job->WaitFor(50);
            }
        }
        job->SetOnDone({});
    }
    tick.stop();
    QGuiApplication::restoreOverrideCursor();
    delete state.line.data();
    state.line = nullptr;
    state.waiting = false;
    return cancelled ? Outcome::kCancelled : Outcome::kDone;
}
