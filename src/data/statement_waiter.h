#pragma once

#include <functional>
#include <string>
#include <string_view>

// The one place where the program waits for the database server or the web site. Every statement,
// connect and site-script call runs its blocking part through Run. Without a runner the work runs
// at once on the calling thread; the widget layer installs one that runs it on a thread of its own
// while the interface keeps answering, shows what is being waited for, and lets the operator
// cancel it.
class CStatementWaiter {
  public:
    // What the program waits for, for whoever shows it.
    enum class Kind { kConnect, kRead, kWrite, kSiteCall };
    enum class Outcome {
        kDone,       // the work ran to its end
        kCancelled,  // the operator cancelled it: it was told to stop and has ended
        kRefused,    // not run: another wait of the interface was still under way, or the
                     // operator cancelled the action it belongs to
    };

    struct Request {
        Kind kind = Kind::kRead;
        // A detail to show beside the kind (a host, an address); may be empty.
        std::u16string detail;
        // The blocking part. It may run on another thread: it must not touch the interface.
        std::function<void()> work;
        // Makes the work end soon (called on the waiting thread while the work runs).
        std::function<void()> cancel;
        // The work holds nothing of its caller's and may be left to end on its own after a cancel
        // (a connect, which nothing can cut short).
        bool may_leave_running = false;
    };

    using Runner = std::function<Outcome(const Request&)>;

    static Outcome Run(const Request& request);
    // Replaces the runner; an empty one runs the work at once on the calling thread.
    static void SetRunner(Runner runner);
    // True while a Run is under way on the calling thread.
    static bool Busy();

    // A cancel that no message has told the operator of yet: set when a wait is cancelled, taken
    // by whoever reports the failed action. Until then the action is taken to be still ending, and
    // the interface's runner refuses its further waits: one 取消 ends the whole action, not just
    // the statement or connect it was waiting for.
    static bool TakeCancelNotice();
    static bool CancelNoticePending();
    // Sets the notice for an action the operator cancelled otherwise than in a wait (a list he
    // stopped reading), so that it is told as any other.
    static void NoteCancel();
};
