#pragma once

#include <QString>

#include "data/statement_waiter.h"

class CBusyLine;

// Runs what the program waits for (statements, connects, site calls) on a thread of its own while
// the interface thread turns a local event loop: the windows keep painting and moving. A wait
// that has not ended after kShowAfterMs shows a busy line (what is waited for, the seconds so far)
// with a 取消 button over the active window. Meanwhile the operator's input goes nowhere but to
// that button (and Esc, which cancels too), so no second action starts on the same connection;
// a window asked to close stays open.
class CInterfaceWaiter {
  public:
    static constexpr int kShowAfterMs = 300;
    // Waits shorter than this end without the event loop turning at all.
    static constexpr int kQuietWaitMs = 30;

    // Becomes the waiter of the program (called on the interface thread); waits on other threads
    // run where they are.
    static void Install();
    static void Uninstall();

    // The busy line while it shows, else null.
    static CBusyLine* ShownLine();
    // The text of a wait of that kind.
    static QString WaitText(CStatementWaiter::Kind kind, const QString& detail);

  private:
    static CStatementWaiter::Outcome Run(const CStatementWaiter::Request& request);
};
