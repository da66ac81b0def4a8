/*
 * Builds the connection options from the settings: TLS mode, CA file and an optional SSH tunnel.
 * Settings that are absent leave the defaults in place, while unusable ones are either replaced by
 * a strict choice or flagged in the result.
 */
#include "data/db_connect_options.h"

#include <iostream>

#include "data/settings.h"
#include "data/ssh_target.h"
#include "data/ssh_tunnel.h"
#include "data/utf.h"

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
        // The match is exact, so "Off" ends here too, and tls keeps its earlier value.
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
            // A mistyped mode falls to verification rather than to a weaker mode.
            options.tls = Tls::kVerify;
        }
    }
    if (const auto ca = settings.ReadText("DatabaseTlsCa")) {
        options.ca_file = ToNarrow(*ca);
    }
    const std::u16string ssh_host = settings.ReadText("SshHost").value_or(u"");
    if (!ssh_host.empty()) {
        const auto target = CSshTarget::Parse(
            ToUtf8(ssh_host), ToUtf8(settings.ReadText("SshDatabaseAddress").value_or(u"")));
        if (target) {
            options.tunnel = CSshTunnel::For(*target);
        } else {
            // The flag tells an SSH host that could not be parsed from no tunnel being asked for.
            options.tunnel_setting_bad = true;
        }
    }
    return options;
}
