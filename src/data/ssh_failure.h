#pragma once

#include <string>
#include <string_view>

// Why a tunnel could not carry a connection, read from what ssh said and how it ended.
struct CSshFailure {
    enum class Cause {
        kNone,
        kUnreachable,      // no SSH server answered (name unknown, refused, timed out)
        kAuthRefused,      // the SSH server refused every key (and password) offered
        kHostKeyUnknown,   // known_hosts holds no key for the host: the operator may accept it
        kHostKeyChanged,   // the host's key differs from the one known_hosts holds
        kForwardRefused,   // the SSH server does not allow the forwarding
        kDatabaseRefused,  // nothing accepted the connection at the database's address
        kBadSetting,       // SshHost or SshDatabaseAddress is not of a form the console takes
        kNoSsh,            // no ssh program could be run
        kOther,            // anything else: ssh's own words tell
    };

    Cause cause = Cause::kNone;
    // The host as the settings name it (SshHost), and the database's address as it sees it.
    std::string host;
    std::string database;
    // The host key fingerprints ("SHA256:..."): the one the host sent, and the one on record.
    std::string offered_fingerprint;
    std::string known_fingerprint;
    // Where the key on record stands ("file:line"), when ssh named it.
    std::string known_key_place;
    // ssh's own lines, for the details of a message.
    std::string text;

    // The cause as ssh's standard error tells it; the fingerprints that it names are kept.
    static CSshFailure FromSshLog(std::string_view log);
};
