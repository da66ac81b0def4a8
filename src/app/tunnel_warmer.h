#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "data/ssh_host_keys.h"

class CBackgroundJob;
class CSshTunnel;

// The SSH tunnel of the site the login dialog shows, started as soon as the dialog shows that
// site, so that ssh's own log-in is over while the operator types and 登录 costs the database's
// handshake alone. A host whose key is unknown is told at once (with the key it offers), so that
// the question comes then and not after 登录. A tunnel started for a site that is then not used
// (another site chosen, the dialog left) is ended; the tunnel of the site logged in to stays.
//
// The dialog claims the tunnel it started (CSshTunnel::Claim), so that ending it for another site
// never ends one that a later dialog or the session wants. ssh runs on background jobs: nothing
// here waits on the interface thread.
class CTunnelWarmer : public QObject {
    Q_OBJECT
  public:
    // Told on the interface thread when ssh refused the host's key as unknown.
    using HostKeyQuestion =
        std::function<void(const std::shared_ptr<CSshTunnel>& tunnel, const CSshHostKeyOffer&)>;

    explicit CTunnelWarmer(HostKeyQuestion ask, QObject* parent = nullptr);
    ~CTunnelWarmer() override;
    CTunnelWarmer(const CTunnelWarmer&) = delete;
    CTunnelWarmer& operator=(const CTunnelWarmer&) = delete;

    // Starts the tunnel of the chosen site (nothing for a site without SshHost); one started
    // before for another site is ended. The same tunnel again is started again only when its ssh
    // has ended.
    void Start(std::shared_ptr<CSshTunnel> tunnel);
    // What a start still under way finds is not told any more (the login handles its tunnel
    // itself from now on).
    void Hush();
    // The tunnel is the session's: it is not ended with the warmer.
    void Keep();

  private:
    struct Outcome;
    void Arrived(unsigned generation, const std::shared_ptr<Outcome>& outcome);
    void EndUnused();

    HostKeyQuestion ask_;
    std::shared_ptr<CSshTunnel> tunnel_;
    // The starts that will tell what they found.
    std::vector<std::shared_ptr<CBackgroundJob>> telling_;
    unsigned generation_ = 0;
    bool kept_ = false;
};
