/*
 * Runs ssh starts on background jobs and brings their findings back to the interface thread. Start
 * claims a tunnel and launches a job, the job fills a shared Outcome, and a queued call hands that
 * to Arrived, which asks about an unknown host key. generation_ decides whether a finding still
 * counts: Start, Hush and Keep each raise it, so what an earlier start reports is dropped.
 */
#include "app/tunnel_warmer.h"

#include <optional>

#include "data/background_job.h"
#include "data/db_connect_options.h"
#include "data/ssh_tunnel.h"

struct CTunnelWarmer::Outcome {
    CSshFailure failure;
    std::optional<CSshHostKeyOffer> offer;
};

CTunnelWarmer::CTunnelWarmer(HostKeyQuestion ask, QObject* parent)
    : QObject(parent), ask_(std::move(ask)) {}

CTunnelWarmer::~CTunnelWarmer() {
    // After these return no job tells this any more.
    for (const auto& job : telling_) {
        job->SetOnDone({});
    }
    if (!kept_) {
        EndUnused();
    }
}

void CTunnelWarmer::EndUnused() {
    if (tunnel_) {
        // The claim has to go first, because the job below stops the tunnel only when it is
        // unclaimed.
        tunnel_->Unclaim();
        // Ending ssh may wait for a start under way to give up: never on the interface thread.
        CBackgroundJob::Start([tunnel = std::move(tunnel_)] { tunnel->StopUnlessClaimed(); });
    }
    tunnel_.reset();
}

void CTunnelWarmer::Start(std::shared_ptr<CSshTunnel> tunnel) {
    ++generation_;
    // The same tunnel given again is not claimed a second time, and kept_ stays as it was.
    if (tunnel_ != tunnel) {
        if (!kept_) {
            EndUnused();
        }
        tunnel_ = std::move(tunnel);
        kept_ = false;
        if (tunnel_) {
            tunnel_->Claim();
        }
    }
    if (!tunnel_) {
        return;
    }
    const auto outcome = std::make_shared<Outcome>();
    const unsigned timeout = CDbConnectOptions{}.connect_timeout_seconds;
    const std::shared_ptr<CBackgroundJob> job =
        CBackgroundJob::Start([tunnel = tunnel_, outcome, timeout] {
            if (tunnel->Ensure(timeout, true)) {
                return;
            }
            outcome->failure = tunnel->Failure();
            if (outcome->failure.cause == CSshFailure::Cause::kHostKeyUnknown) {
                outcome->offer = tunnel->OfferedHostKey(timeout);
            }
        });
    const unsigned generation = generation_;
    const auto tell = [this, generation, outcome] {
        QMetaObject::invokeMethod(
            this, [this, generation, outcome] { Arrived(generation, outcome); },
            Qt::QueuedConnection);
    };
    std::erase_if(telling_, [](const auto& told) { return told->Done(); });
    // If the job does not take the callback, it is called here, so the outcome arrives either way.
    if (job->SetOnDone(tell)) {
        telling_.push_back(job);
    } else {
        tell();
    }
}

void CTunnelWarmer::Hush() {
    ++generation_;
}

void CTunnelWarmer::Keep() {
    ++generation_;
    kept_ = true;
}

void CTunnelWarmer::Arrived(unsigned generation, const std::shared_ptr<Outcome>& outcome) {
    // Example: the first Start is generation 1 and choosing another site makes it 2, so a finding
    // tagged 1 is dropped.
    if (generation != generation_ || !tunnel_ || !outcome->offer) {
        // Any other failure is the login's to tell: 登录 tries the tunnel again and says why.
        return;
    }
    ask_(tunnel_, *outcome->offer);
}
