#include "app/idle_lock.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "admins/admin_accounts.h"
#include "admins/admin_records.h"
#include "app/unlock_dlg.h"
#include "data/db_login.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/statement_waiter.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/record_editor.h"

namespace {

constexpr int kLockedText = 5102;
constexpr int kWrongPassword = 5103;
constexpr int kOperatorGone = 5106;
constexpr int kCannotCheck = 5107;
constexpr int kEndKept = 5108;
constexpr int kLockedTitle = 5109;

// While a statement is under way the lock waits for its end, looking again this often.
constexpr std::chrono::milliseconds kBusyRetry{500};
// QTimer counts in an int of milliseconds: longer idle times lock after this (24 days).
constexpr double kLongestMinutes = 24.0 * 24 * 60;

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

// The windows a lock covers: not menus, tips and other popups, which it closes.
bool IsCoverable(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool || type == Qt::Sheet;
}

}  // namespace

std::chrono::milliseconds CIdleLock::IdleTime(const CSettings& settings) {
    double minutes = kDefaultMinutes;
    if (const std::optional<std::uint32_t> whole = settings.ReadDword("IdleLockMinutes")) {
        minutes = *whole;
    } else if (const std::optional<std::u16string> text = settings.ReadText("IdleLockMinutes")) {
        bool read = false;
        const double fraction = ToQString(*text).trimmed().toDouble(&read);
        if (read && std::isfinite(fraction) && fraction >= 0) {
            minutes = fraction;
        }
    }
    if (minutes <= 0) {
        return std::chrono::milliseconds{0};
    }
    const auto time =
        static_cast<std::int64_t>(std::llround(std::min(minutes, kLongestMinutes) * 60000.0));
    return std::chrono::milliseconds{std::max<std::int64_t>(time, 1)};
}

CIdleLock::CIdleLock(QWidget* frame, std::chrono::milliseconds idle_time)
    : frame_(frame), idle_time_(idle_time) {
    if (idle_time_.count() <= 0) {
        return;
    }
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CIdleLock::TimeRanOut);
    since_input_.start();
    timer_.start(idle_time_);
    qApp->installEventFilter(this);
}

CIdleLock::~CIdleLock() {
    if (locked_) {
        QGuiApplication::styleHints()->setCursorFlashTime(flash_time_);
    }
    for (const Covered& covered : covered_) {
        delete covered.cover.data();
    }
    delete dialog_.data();
}

void CIdleLock::TimeRanOut() {
    if (locked_) {
        return;
    }
    const std::chrono::milliseconds quiet{since_input_.elapsed()};
    if (quiet < idle_time_) {
        // There was input meanwhile: the time runs from the last of it.
        timer_.start(idle_time_ - quiet);
        return;
    }
    if (CStatementWaiter::Busy()) {
        // What a statement under way brings back is shown before the console locks.
        timer_.start(kBusyRetry);
        return;
    }
    Lock();
}

void CIdleLock::Lock() {
    if (locked_ || frame_ == nullptr) {
        return;
    }
    locked_ = true;
    timer_.stop();
    // An open menu or list would stay above the covers.
    for (int popups = 0; popups < 16; ++popups) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) {
            break;
        }
        popup->close();
    }
    QToolTip::hideText();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && IsCoverable(window)) {
            Cover(window);
        }
    }
    // A blinking caret would wake the locked console twice a second for as long as it stays so.
    flash_time_ = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    const QString minutes = QString::number(static_cast<double>(idle_time_.count()) / 60000.0);
    dialog_ = new CUnlockDlg(
        WithValues(ResourceText(kLockedText), {minutes, ToQString(Operator().GetString(u"name"))}),
        frame_);
    dialog_->setWindowModality(Qt::ApplicationModal);
    connect(dialog_, &CUnlockDlg::UnlockAsked, this, &CIdleLock::TryPassword);
    connect(dialog_, &CUnlockDlg::EndAsked, this, &CIdleLock::EndSession);
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
    emit LockChanged(true);
}

void CIdleLock::Cover(QWidget* window) {
    for (const Covered& covered : covered_) {
        if (covered.window == window) {
            return;
        }
    }
    auto* cover = new QWidget(window);
    cover->setObjectName(QStringLiteral("venlora_lock_cover"));
    cover->setAutoFillBackground(true);
    cover->setGeometry(window->rect());
    cover->raise();
    cover->show();
    covered_.push_back(Covered{window, cover, window->windowTitle()});
    window->setWindowTitle(ResourceText(kLockedTitle));
}

void CIdleLock::KeepDialogOnTop() {
    if (!locked_ || dialog_ == nullptr || speaking_ > 0 || !dialog_->isVisible()) {
        return;
    }
    // The modal window shown last takes the input: shown again, the unlock dialog is that one.
    if (QApplication::activeModalWidget() != dialog_) {
        dialog_->hide();
        dialog_->show();
    }
    dialog_->raise();
    dialog_->activateWindow();
}

void CIdleLock::Unlock() {
    locked_ = false;
    QGuiApplication::styleHints()->setCursorFlashTime(flash_time_);
    for (const Covered& covered : covered_) {
        if (covered.window != nullptr &&
            covered.window->windowTitle() == ResourceText(kLockedTitle)) {
            covered.window->setWindowTitle(covered.title);
        }
        delete covered.cover.data();
    }
    covered_.clear();
    spoken_.clear();
    if (dialog_ != nullptr) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
    // The input goes back where it was: the dialog shown last, else the main window.
    const std::vector<QDialog*> open = OpenDialogs();
    const QPointer<QWidget> next = !open.empty() ? open.back() : frame_.data();
    // Once the dialog's own going is over: the window system hands the input on as it hides.
    QTimer::singleShot(0, this, [next] {
        if (next != nullptr && next->isVisible()) {
            next->activateWindow();
        }
    });
    since_input_.restart();
    timer_.start(idle_time_);
    emit LockChanged(false);
}

void CIdleLock::TryPassword(const QString& password) {
    if (dialog_ == nullptr) {
        return;
    }
    const QPointer<CUnlockDlg> dialog = dialog_;
    dialog->SetChecking(true);
    CUserRecord row;
    const CSettings settings;
    // On his own account the server knows his password; the shared account compares his row.
    const OperatorCheck found =
        CAdminAccounts::PerOperator(settings)
            ? CAdminAccounts::CheckPasswordAgain(CDbSession::Login(),
                                                 CAdminAccounts::Prefix(settings),
                                                 Operator().GetString(u"name"), ToU16(password))
            : CheckOperatorRow(CDbSession::Current(), Operator().GetString(u"name"),
                               ToU16(password), row);
    if (dialog == nullptr) {
        return;
    }
    dialog->SetChecking(false);
    switch (found) {
        case OperatorCheck::kPassed:
            Unlock();
            return;
        case OperatorCheck::kRefused:
            dialog->Say(ResourceText(kWrongPassword));
            return;
        case OperatorCheck::kFailed:
            dialog->Say(ResourceText(kCannotCheck));
            return;
        case OperatorCheck::kNoSuchName:
            break;
    }
    const QString gone =
        WithValues(ResourceText(kOperatorGone), {ToQString(Operator().GetString(u"name"))});
    dialog->Say(gone);
    ++speaking_;
    ShowMessage(dialog, gone, MessageButtons::kOk, MessageIcon::kWarning);
    --speaking_;
    EndSession();
}

std::vector<QDialog*> CIdleLock::OpenDialogs() const {
    std::vector<QDialog*> open;
    for (const QPointer<QDialog>& dialog : dialogs_) {
        if (dialog != nullptr && dialog != dialog_ && dialog->isVisible()) {
            open.push_back(dialog);
        }
    }
    return open;
}

void CIdleLock::EndSession() {
    if (dialog_ == nullptr) {
        return;
    }
    // The latest first: an editor opened from another closes before it. Each closes as its own
    // cancel closes it, an editor with changes asking whether they may be thrown away.
    bool kept = false;
    ++speaking_;
    const std::vector<QDialog*> open = OpenDialogs();
    for (auto at = open.rbegin(); at != open.rend(); ++at) {
        const QPointer<QDialog> dialog = *at;
        dialog->reject();
        if (dialog == nullptr || !dialog->isVisible()) {
            continue;
        }
        if (qobject_cast<CRecordEditor*>(dialog) != nullptr) {
            kept = true;
            break;
        }
        dialog->done(QDialog::Rejected);
    }
    --speaking_;
    if (kept) {
        dialog_->Say(ResourceText(kEndKept));
        return;
    }
    // The window closes once the dialogs' own event loops have returned.
    dialog_->SetChecking(true);
    QTimer::singleShot(0, this, &CIdleLock::FinishEnding);
}

void CIdleLock::FinishEnding() {
    if (dialog_ == nullptr) {
        return;
    }
    if (!OpenDialogs().empty()) {
        // One showed meanwhile: it closes too, or keeps the session.
        dialog_->SetChecking(false);
        EndSession();
        return;
    }
    dialog_->hide();
    ++speaking_;
    const bool closed = frame_ != nullptr && frame_->close();
    --speaking_;
    if (!closed && dialog_ != nullptr) {
        dialog_->SetChecking(false);
        dialog_->show();
        dialog_->Say(ResourceText(kEndKept));
    }
}

bool CIdleLock::Blocked(QObject* watched, QEvent::Type event_type) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) {
        // A shortcut goes to its action: none works while locked. The rest reaches a window's
        // widgets, and is judged there.
        return event_type == QEvent::Shortcut;
    }
    const QWidget* window = widget->window();
    if (window == dialog_) {
        return false;
    }
    return std::none_of(spoken_.begin(), spoken_.end(),
                        [window](const QPointer<QWidget>& spoken) { return spoken == window; });
}

bool CIdleLock::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr) {
                std::erase_if(dialogs_, [dialog](const QPointer<QDialog>& known) {
                    return known == nullptr || known == dialog || !known->isVisible();
                });
                dialogs_.push_back(dialog);
            }
            if (locked_ && widget != dialog_ && IsCoverable(widget)) {
                if (speaking_ > 0) {
                    spoken_.push_back(widget);
                } else {
                    // Whatever shows while locked is covered, the unlock dialog kept above it.
                    Cover(widget);
                    QTimer::singleShot(0, this, &CIdleLock::KeepDialogOnTop);
                }
            }
        } else if (locked_) {
            // A child shown straight on a covered window would stand above its cover.
            for (const Covered& covered : covered_) {
                if (covered.window == widget->parentWidget() && covered.cover != nullptr &&
                    covered.cover != widget) {
                    covered.cover->raise();
                }
            }
        }
        return false;
    }
    if (locked_ && type == QEvent::Resize) {
        for (const Covered& covered : covered_) {
            if (covered.window == watched && covered.cover != nullptr) {
                covered.cover->setGeometry(covered.window->rect());
            }
        }
        return false;
    }
    if (!IsInput(type)) {
        return false;
    }
    if (!locked_) {
        since_input_.restart();
        return false;
    }
    return Blocked(watched, type);
}
