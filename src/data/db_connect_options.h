#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <vector>

class CSettings;
class CSshTunnel;

// One database server of a site: its host and port.
struct CDbEndpoint {
    std::u16string host;
    int port = 3306;
    bool operator==(const CDbEndpoint&) const = default;
};

// How a connection reaches the server: encryption and the time-outs that keep a dead or silent
// server from holding the console for good.
struct CDbConnectOptions {
    enum class Tls {
        kOff,        // clear text
        kPreferred,  // encrypted when the server offers it, clear text otherwise
        kRequired,   // encrypted or no connection; the certificate is not checked
        kVerify,  // encrypted, and the certificate must be valid for the host and signed by the CA
    };

    Tls tls = Tls::kPreferred;
    // A file of trusted certificate authorities (PEM); empty means none.
    std::string ca_file;
    unsigned connect_timeout_seconds = 10;
    // A statement whose answer (or whose sending) stalls this long is given up and the link closed.
    unsigned read_timeout_seconds = 30;
    unsigned write_timeout_seconds = 30;
    // A read whose link was lost is sent once more on a new link. A reader that stops its link on
    // purpose (CRowStream) turns this off, so that stopping it never starts the statement again.
    bool resend_reads = true;
    // The link's set-up statement waits for the first statement, which may be sent before it
    // (CDbConnection::QueryBeforeSetup) and then say whether the set-up is needed at all
    // (FinishSetup): the log-in spares a round trip where the server's own session is already
    // as the set-up would make it. Any other statement runs the set-up first. A link opened
    // again later is set up as usual.
    bool defer_session_setup = false;
    // The SSH tunnel the link goes through (deployment value SshHost), shared by every connection
    // to the site; none for a direct link.
    std::shared_ptr<CSshTunnel> tunnel;
    // SshHost is set but unusable: no connection is made (never a direct one instead).
    bool tunnel_setting_bad = false;
    // The site's other database servers (deployment value DatabaseServers: "host:port,host",
    // 3306 where no port is given), in the order a link moves to them when the server in use
    // does not answer or takes no part in its cluster. Through SshHost they are addresses as the
    // SSH host sees them, each reached through a tunnel of its own (server_tunnels, in the same
    // order).
    std::vector<CDbEndpoint> servers;
    std::vector<std::shared_ptr<CSshTunnel>> server_tunnels;

    // The deployment values DatabaseTls ("off", "preferred", "required" or "verify"; preferred
    // when absent) and DatabaseTlsCa. An unknown mode is read as the strictest one, with a
    // warning on standard error. SshHost and SshDatabaseAddress give the tunnel.
    static CDbConnectOptions FromSettings(const CSettings& settings);
    static bool ParseTls(std::u16string_view text, Tls& tls);
    // The servers of a DatabaseServers value; a malformed item is left out with a warning on
    // standard error.
    static std::vector<CDbEndpoint> ParseServers(std::u16string_view text);
};
