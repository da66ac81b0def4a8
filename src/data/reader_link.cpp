/*
 * Holds at most one spare database link for the whole program, with a mutex over the link and the
 * opening flag. OpenBeside fills the place from a second thread, Take empties it and GiveBack
 * refills it, so a link in use belongs to its reader alone. The opener thread object is joined and
 * replaced outside the mutex, so OpenBeside and Release must not overlap.
 */
#include "data/reader_link.h"

#include <mysql.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "data/busy_scope.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_session.h"
#include "data/tick_clock.h"

namespace {

struct KeptLink {
    std::mutex mutex;
    std::unique_ptr<CDbConnection> link;
    // The thread that opens a link beside the session's, and whether it is still at it.
    std::thread opener;
    bool opening = false;
    std::condition_variable opened;
    ~KeptLink() {
        // Destroying a thread that is still joinable would terminate the program.
        if (opener.joinable()) {
            opener.join();
        }
    }
};

KeptLink& Held() {
    static KeptLink kept;
    return kept;
}

bool SameLogin(const CDbLogin& a, const CDbLogin& b) {
    return a.host == b.host && a.database == b.database && a.account == b.account &&
           a.password == b.password && a.port == b.port && a.options.tls == b.options.tls &&
           a.options.ca_file == b.options.ca_file &&
           a.options.connect_timeout_seconds == b.options.connect_timeout_seconds &&
           a.options.read_timeout_seconds == b.options.read_timeout_seconds &&
           a.options.write_timeout_seconds == b.options.write_timeout_seconds &&
           a.options.resend_reads == b.options.resend_reads;
}

}  // namespace

CDbLogin CReaderLink::ForReader(CDbLogin login) {
    login.options.resend_reads = false;
    return login;
}

std::unique_ptr<CDbConnection> CReaderLink::Take(const CDbLogin& login) {
    std::unique_ptr<CDbConnection> link;
    {
        std::unique_lock lock(Held().mutex);
        // A list right after log-in waits for the link being opened beside the session's: it is
        // further on than a new one would be, and the server gets one link, not two.
        Held().opened.wait(lock, [] { return !Held().opening; });
        link = std::move(Held().link);
    }
    // Compared in the reader's form, because OpenBeside opens links with resend_reads off; the
    // plain login would not match when it has that on. A link that does not fit closes on return,
    // after the lock is gone.
    if (link != nullptr && link->IsConnected() && SameLogin(link->Login(), ForReader(login))) {
        return link;
    }
    return nullptr;
}

void CReaderLink::GiveBack(std::unique_ptr<CDbConnection> link) {
    if (link == nullptr || !link->IsConnected()) {
        return;
    }
    const std::lock_guard lock(Held().mutex);
    if (Held().link == nullptr) {
        Held().link = std::move(link);
    }
}

void CReaderLink::OpenBeside(const CDbLogin& login) {
    KeptLink& kept = Held();
    // Even a finished thread stays joinable until joined, and assigning over a joinable one
    // terminates the program.
    if (kept.opener.joinable()) {
        kept.opener.join();
    }
    {
        const std::lock_guard lock(kept.mutex);
        if (kept.link != nullptr) {
            return;
        }
        // Set before the thread starts, so a Take that follows at once waits for the link.
        kept.opening = true;
    }
    // Make sure the client library is set up before a second thread uses it.
    mysql_library_init(0, nullptr, nullptr);
    kept.opener = std::thread([login = ForReader(login)] {
        mysql_thread_init();
        CBusyScope::IgnoreThisThread();
        // Comes before the flag is cleared, so a waiting Take wakes to find the link in place. It
        // must run outside the lock below, as GiveBack takes the same mutex. If opening failed,
        // nothing is kept and the waiters still go on.
        GiveBack(login.Open());
        {
            const std::lock_guard lock(Held().mutex);
            Held().opening = false;
        }
        Held().opened.notify_all();
        mysql_thread_end();
    });
}

void CReaderLink::ReleaseIfIdle() {
    std::unique_ptr<CDbConnection> quiet;
    {
        const std::lock_guard lock(Held().mutex);
        // The difference is taken modulo 2^32, so it holds when a 32-bit tick count wraps: from
        // 0xFFFFFFFB to 5 is 10 ms.
        if (Held().link != nullptr &&
            static_cast<std::uint32_t>(CTickClock::Now() - Held().link->LastActivity()) >
                CDbSession::kIdleLimitMs) {
            // Moved to the outer variable so that the link closes after the mutex is released.
            quiet = std::move(Held().link);
        }
    }
}

void CReaderLink::Release() {
    KeptLink& kept = Held();
    // Joined before locking, since the opener needs the mutex to finish and would otherwise
    // deadlock with this call.
    if (kept.opener.joinable()) {
        kept.opener.join();
    }
    // Declared before the lock, so it is destroyed after it and the link closes with the mutex
    // free.
    std::unique_ptr<CDbConnection> link;
    const std::lock_guard lock(kept.mutex);
    link = std::move(kept.link);
}

bool CReaderLink::Kept() {
    const std::lock_guard lock(Held().mutex);
    return Held().link != nullptr;
}
