#pragma once

#include <string>

// How a link to the database is protected: its TLS cipher (empty in clear text), and whether it
// leaves this machine (IsRemoteLink), with the host it was opened to.
struct CLinkProtection {
    std::string cipher;
    bool remote = false;
    std::u16string host;

    bool Encrypted() const { return !cipher.empty(); }
    // Clear text across a network: what the operator must be told of.
    bool Exposed() const { return cipher.empty() && remote; }
};
