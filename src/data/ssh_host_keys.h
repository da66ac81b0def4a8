#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "data/ssh_target.h"

// A host key that a host offers and known_hosts does not hold yet.
struct CSshHostKeyOffer {
    // The known_hosts line, not hashed: "[host]:port type key" or "host type key".
    std::string line;
    std::string fingerprint;  // "SHA256:..."
    // Where an accepted key goes: the first known_hosts file of the operator's ssh.
    std::filesystem::path known_hosts;
    bool hash = false;  // the operator's ssh hashes the names in known_hosts
};

// Host keys are checked by ssh itself against the operator's known_hosts; this only reads the key
// a host offers and, once the operator accepted it, stores it there as ssh would.
struct CSshHostKeys {
    // Logs in with no way to authenticate, into a known_hosts of its own in work: ssh records the
    // key the host offers and then stops. Nothing when no key came.
    static std::optional<CSshHostKeyOffer> Fetch(const CSshTarget& target,
                                                 const std::filesystem::path& work,
                                                 unsigned timeout_seconds);
    static bool Accept(const CSshHostKeyOffer& offer, const std::filesystem::path& work);
    // The fingerprint of a known_hosts line, or of the line at "file:number".
    static std::string Fingerprint(const std::string& line, const std::filesystem::path& work);
    static std::string FingerprintAt(const std::string& place, const std::filesystem::path& work);
};
