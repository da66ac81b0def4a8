#include "data/reader_link.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "data/background_job.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_session.h"
#include "data/tick_clock.h"

namespace {

struct KeptLink {
    std::mutex mutex;
    std::unique_ptr<CDbConnection> link;
    // Work beside queued or under way, and the job started last (the next one waits for it).
    int beside = 0;
    std::shared_ptr<CBackgroundJob> last_job;
    std::condition_variable settled;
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

// Runs work on a background job once the work beside before it has ended.
void Beside(std::function<void()> work) {
    KeptLink& kept = Held();
    const std::lock_guard lock(kept.mutex);
    ++kept.beside;
    kept.last_job = CBackgroundJob::Start([previous = kept.last_job, work = std::move(work)] {
        while (previous && !previous->WaitFor(1000)) {
        }
        work();
        {
            const std::lock_guard done(Held().mutex);
            --Held().beside;
        }
        Held().settled.notify_all();
    });
}

// The kept link, taken out once the work beside has ended.
std::unique_ptr<CDbConnection> TakeSettled() {
    std::unique_lock lock(Held().mutex);
    // A list right after log-in waits for the link being opened beside the session's: it is
    // further on than a new one would be, and the server gets one link, not two.
    Held().settled.wait(lock, [] { return Held().beside == 0; });
    return std::move(Held().link);
}

// Takes the kept link out for work beside (which runs after every other).
std::unique_ptr<CDbConnection> TakeForWork() {
    const std::lock_guard lock(Held().mutex);
    return std::move(Held().link);
}

}  // namespace

CDbLogin CReaderLink::ForReader(CDbLogin login) {
    login.options.resend_reads = false;
    return login;
}

std::unique_ptr<CDbConnection> CReaderLink::Take(const CDbLogin& login) {
    std::unique_ptr<CDbConnection> link = TakeSettled();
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
    Beside([login = ForReader(login)] {
        std::unique_ptr<CDbConnection> link = TakeForWork();
        if (link == nullptr || !link->IsConnected() || !SameLogin(link->Login(), login)) {
            link.reset();
            link = login.Open();
        }
        GiveBack(std::move(link));
    });
}

void CReaderLink::RunBeside(std::function<void(CDbConnection* link)> work) {
    Beside([work = std::move(work)] {
        std::unique_ptr<CDbConnection> link = TakeForWork();
        work(link != nullptr && link->IsConnected() ? link.get() : nullptr);
        GiveBack(std::move(link));
    });
}

void CReaderLink::Discard() {
    Beside([] { TakeForWork().reset(); });
}

void CReaderLink::ReleaseIfIdle() {
    std::unique_ptr<CDbConnection> quiet;
    {
        const std::lock_guard lock(Held().mutex);
        if (Held().beside == 0 && Held().link != nullptr &&
            static_cast<std::uint32_t>(CTickClock::Now() - Held().link->LastActivity()) >
                CDbSession::kIdleLimitMs) {
            quiet = std::move(Held().link);
        }
    }
}

void CReaderLink::Release() {
    TakeSettled().reset();
}

bool CReaderLink::Busy() {
    const std::lock_guard lock(Held().mutex);
    return Held().beside > 0;
}

bool CReaderLink::Kept() {
    const std::lock_guard lock(Held().mutex);
    return Held().link != nullptr;
}
