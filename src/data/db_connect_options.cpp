/*
 * Turns the site's settings into the options a database connection is opened with. FromSettings
 * reads the TLS mode first, then the server list, then the SSH target, because the list must be
 * complete before each of its servers can be given a tunnel. Bad TLS modes and list items are
 * reported on standard error and parsing goes on, while a bad SSH target only sets a flag that the
 * connection checks.
 */
#include "data/db_connect_options.h"

#include <algorithm>
#include <iostream>

#include "data/settings.h"
#include "data/ssh_target.h"
#include "data/ssh_tunnel.h"
#include "data/utf.h"

// The match is exact and case-sensitive. On false, tls keeps the value it had.
bool CDbConnectOptions::ParseTls(std::u16string_view text, Tls& tls) {
    if (text == u"off") {
        tls = Tls::kOff;
    } else if (text == u"preferred") {
        tls = Tls::kPreferred;
    } else if (text == u"required") {
        tls = Tls::kRequired;
    } else if (text == u"verify") {
        tls = Tls::kVerify;
    } else {
        return false;
    }
    return true;
}

CDbConnectOptions CDbConnectOptions::FromSettings(const CSettings& settings) {
    CDbConnectOptions options;
    if (const auto mode = settings.ReadText("DatabaseTls")) {
        if (!ParseTls(*mode, options.tls)) {
            std::cerr << "venlora: unknown DatabaseTls value \"" << ToUtf8(*mode)
                      << "\"; verifying the server's certificate\n";
            options.tls = Tls::kVerify;
        }
    }
    if (const auto ca = settings.ReadText("DatabaseTlsCa")) {
        options.ca_file = ToNarrow(*ca);
    }
    options.servers = ParseServers(settings.ReadText("DatabaseServers").value_or(u""));
    const std::u16string ssh_host = settings.ReadText("SshHost").value_or(u"");
    if (!ssh_host.empty()) {
        const auto target = CSshTarget::Parse(
            ToUtf8(ssh_host), ToUtf8(settings.ReadText("SshDatabaseAddress").value_or(u"")));
        if (target) {
            options.tunnel = CSshTunnel::For(*target);
            for (const CDbEndpoint& server : options.servers) {
                // The copy keeps the rest of the SSH target and changes only the database address.
                // One tunnel is pushed per server, so index i means the same server in both lists,
                // as CDbConnection's constructor expects.
                CSshTarget node = *target;
                node.database_host = ToUtf8(server.host);
                node.database_port = server.port;
                node.database_socket.clear();
                options.server_tunnels.push_back(CSshTunnel::For(node));
            }
        } else {
            options.tunnel_setting_bad = true;
        }
    }
    return options;
}

std::vector<CDbEndpoint> CDbConnectOptions::ParseServers(std::u16string_view text) {
    std::vector<CDbEndpoint> servers;
    std::size_t start = 0;
    // At start == size the substring is empty and skipped; the last item then sets start to size +
    // 1, which ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(u',', start), text.size());
        std::u16string_view item = text.substr(start, end - start);
        while (!item.empty() && (item.front() == u' ' || item.front() == u'\t')) {
            item.remove_prefix(1);
        }
        while (!item.empty() && (item.back() == u' ' || item.back() == u'\t')) {
            item.remove_suffix(1);
        }
        start = end + 1;
        if (item.empty()) {
            continue;
        }
        CDbEndpoint server;
        const std::size_t colon = item.rfind(u':');
        server.host = std::u16string(item.substr(0, colon));
        bool good = !server.host.empty() && server.host.find(u' ') == std::u16string::npos;
        if (colon != std::u16string_view::npos) {
            const std::u16string_view digits = item.substr(colon + 1);
            int port = 0;
            for (const char16_t c : digits) {
                // Once good is false, the && chain stops adding digits, so port cannot overflow:
                // "99999999" stops at 99999.
                good = good && c >= u'0' && c <= u'9' && (port = port * 10 + (c - u'0')) <= 65535;
            }
            good = good && !digits.empty() && port > 0;
            server.port = port;
        }
        if (!good) {
            std::cerr << "venlora: DatabaseServers: \"" << ToUtf8(item)
                      << "\" is not a host or host:port; left out\n";
            continue;
        }
        // Host and port are compared after the default is applied, so "db2,db2:3306" yields one
        // entry, at its first position.
        if (std::find(servers.begin(), servers.end(), server) == servers.end()) {
            servers.push_back(std::move(server));
        }
    }
    return servers;
}
