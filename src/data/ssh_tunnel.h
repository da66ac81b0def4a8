#pragma once

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "data/ssh_failure.h"
#include "data/ssh_host_keys.h"
#include "data/ssh_target.h"

class CTunnelProcess;

// A tunnel to the site's database through the operator's own ssh: "ssh -N -L <socket>:<database>
// <host>", the local end a Unix socket in a folder that only this user can enter, so no port is
// open to anyone else. ssh checks the host key against known_hosts strictly and never accepts a
// new or changed one by itself. The ssh process ends with the tunnel object and with the console
// (CTunnelProcess).
//
// Every connection through the tunnel calls Ensure first: a tunnel whose ssh has ended (the
// network broke, the server went away, someone killed it) is started again there, so the next
// statement's reconnect brings it back. Safe to use from several threads.
class CSshTunnel {
  public:
    explicit CSshTunnel(CSshTarget target);
    ~CSshTunnel();
    CSshTunnel(const CSshTunnel&) = delete;
    CSshTunnel& operator=(const CSshTunnel&) = delete;

    // The one tunnel of the process for this target, made on first use.
    static std::shared_ptr<CSshTunnel> For(const CSshTarget& target);
    // Ends every tunnel that For made (program end, tests).
    static void StopAll();
    // The program ssh runs to ask for a key passphrase or a password (SSH_ASKPASS); without one,
    // ssh runs in batch mode and only keys that need nothing typed (or the agent) can log in.
    static void SetAskPassProgram(std::string program);

    // The socket to connect to, once ssh listens on it; nothing when ssh could not set the tunnel
    // up, with Failure() telling why. only_when_claimed: nothing is started when no claim holds
    // the tunnel (a start ahead whose site was left before it began).
    std::optional<std::string> Ensure(unsigned timeout_seconds, bool only_when_claimed = false);
    CSshFailure Failure() const;
    // After a database connect through the socket failed: what ssh said about that connection
    // (the forwarding refused, nothing listening at the database's address), or kNone.
    CSshFailure Explain();
    // Ends ssh; an Ensure still waiting for it to set the tunnel up gives up at once.
    void Stop();
    // A tunnel started ahead of its use (the login dialog's, CTunnelWarmer) is claimed while it
    // may be used; the session that logged in through it keeps the claim. Unclaim drops one, at
    // once; StopUnlessClaimed then ends ssh when no claim is left (and none came since), so that
    // ending a tunnel nobody uses never ends one that somebody wants now.
    void Claim();
    void Unclaim();
    void StopUnlessClaimed();

    // For a host whose key is unknown: the key it offers, to show to the operator, and storing
    // it in known_hosts once accepted.
    std::optional<CSshHostKeyOffer> OfferedHostKey(unsigned timeout_seconds);
    bool AcceptHostKey(const CSshHostKeyOffer& offer);

    const CSshTarget& Target() const { return target_; }
    // The ssh process while it runs (tests).
    pid_t SshPid() const;
    pid_t GuardPid() const;

  private:
    bool MakeFolder();
    std::string NewLog();
    CSshFailure FailureFromLog(const std::string& log);

    const CSshTarget target_;
    mutable std::mutex lock_;
    std::filesystem::path folder_;
    std::unique_ptr<CTunnelProcess> process_;
    CSshFailure failure_;
    std::size_t log_read_ = 0;
    // Counts the Stops, so that an Ensure under way sees one made while it waits.
    std::atomic<unsigned> stops_{0};
    // The claims (under claims_lock_, which is never held while waiting).
    std::mutex claims_lock_;
    int claims_ = 0;
};
