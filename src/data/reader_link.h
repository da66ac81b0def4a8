#pragma once

#include <functional>
#include <memory>

struct CDbLogin;
class CDbConnection;

// The link that the readers of long lists (CRowStream) keep open between fills, so that a list
// costs its select alone instead of a connect and its set-up each time. One link is kept: a
// reader takes it when it was opened with the reader's login, and gives it back when its rows
// ended cleanly; a reader that finds none opens a link of its own (and gives that one back). A
// reader whose kept link turns out lost opens a new one (CRowStream).
//
// Work beside the session (opening the link at log-in, the reads ahead of CSessionPrefetch) runs
// on background jobs, one after the other, never on the interface thread; a reader waits for it
// to end before it takes the link.
//
// The kept link is closed when idle as the session's own link is (ReleaseIfIdle, from
// CDbSession::OnIdle), and dropped with the session (Release).
class CReaderLink {
  public:
    // The kept link when it was opened with the login; nothing otherwise (a link of another
    // login is closed). Work beside still under way is waited for: called on a reader's thread,
    // never the interface's.
    static std::unique_ptr<CDbConnection> Take(const CDbLogin& login);
    // Keeps a connected link for the next reader; one already kept stays, and this one closes.
    static void GiveBack(std::unique_ptr<CDbConnection> link);
    // Opens a link with the login beside and keeps it (at log-in, beside the session's link),
    // unless one of the same login is kept already. Returns at once.
    static void OpenBeside(const CDbLogin& login);
    // Runs work beside on the kept link (nothing when none could be opened), after the work
    // before it; the link stays kept. Returns at once.
    static void RunBeside(std::function<void(CDbConnection* link)> work);
    // Closes the kept link once the work beside before has ended (a log-in that failed). Returns
    // at once.
    static void Discard();
    // Closes the kept link when it has been quiet for more than the session's idle limit.
    static void ReleaseIfIdle();
    // Closes the kept link, after waiting for the work beside.
    static void Release();
    // True while work beside is under way.
    static bool Busy();
    // True while a link is kept (tests).
    static bool Kept();
    // The login a reader uses: the link of a reader is stopped by shutting its socket down, so a
    // statement cut that way must fail instead of being sent again.
    static CDbLogin ForReader(CDbLogin login);
};
