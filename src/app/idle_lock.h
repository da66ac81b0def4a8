#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <vector>

#include "app/unlock_dlg.h"

class CSettings;
class QDialog;
class QWidget;

// Locks the console after a time without input: the deployment value IdleLockMinutes (15 minutes
// when it is not set, 0 never). Locked, every window of the console is covered, its title
// replaced, and input goes to the unlock dialog alone; the windows under the covers (views,
// editors with what was typed in them, dialogs) stay as they were, and work already running
// finishes, but nothing new is asked of the server. The administrator's password, checked as the
// log-in checks it against his users row, unlocks. An administrator whose row is gone cannot:
// the session then ends as closing the window ends it, each editor with changes asking first.
//
// Input is noted by an event filter on the application; one single-shot timer waits for the
// moment the idle time runs out, so an idle console is woken once, to lock.
class CIdleLock : public QObject {
    Q_OBJECT
  public:
    static constexpr std::uint32_t kDefaultMinutes = 15;

    // IdleLockMinutes: a number of minutes (0: never), or a text with a fraction ("0.5"); the
    // default when it is not set or not a number of minutes.
    static std::chrono::milliseconds IdleTime(const CSettings& settings);

    // Locks frame (and every other window of the program) after idle_time without input; never
    // with 0.
    CIdleLock(QWidget* frame, std::chrono::milliseconds idle_time);
    ~CIdleLock() override;

    bool Locked() const { return locked_; }
    // The dialog that asks for the password, while locked.
    CUnlockDlg* Dialog() const { return dialog_; }
    // The time without input after which the console locks (0: never).
    std::chrono::milliseconds IdleTime() const { return idle_time_; }

  signals:
    void LockChanged(bool locked);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Covered {
        QPointer<QWidget> window;
        QPointer<QWidget> cover;
        QString title;
    };

    void TimeRanOut();
    void Lock();
    void Cover(QWidget* window);
    // Brings the unlock dialog back above a window that showed while locked.
    void KeepDialogOnTop();
    void Unlock();
    void TryPassword(const QString& password);
    // Ends the session: the open dialogs close (editors with changes ask first), then the main
    // window; a No anywhere keeps the console locked.
    void EndSession();
    void FinishEnding();
    // True when the event goes to a window the locked console may not take input for.
    bool Blocked(QObject* watched, QEvent::Type event_type) const;
    // The dialogs shown and not closed yet, the latest last.
    std::vector<QDialog*> OpenDialogs() const;

    QPointer<QWidget> frame_;
    std::chrono::milliseconds idle_time_;
    QTimer timer_;
    QElapsedTimer since_input_;
    bool locked_ = false;
    // The caret's blinking before the lock stopped it.
    int flash_time_ = 0;
    // While the lock itself asks (its messages, an editor's question at the end of the
    // session), the windows that show are neither covered nor kept from input.
    int speaking_ = 0;
    QPointer<CUnlockDlg> dialog_;
    std::vector<Covered> covered_;
    std::vector<QPointer<QDialog>> dialogs_;
    std::vector<QPointer<QWidget>> spoken_;
};
