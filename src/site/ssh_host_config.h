#pragma once

#include <optional>
#include <string>
#include <vector>

// How OpenSSH would reach a host, as `ssh -G host` prints it from the operator's ~/.ssh/config
// (Host aliases included): the real host name, port, user, the key files to offer and the
// known-hosts files to check. A console that logs in over SSH honours the same settings.
struct CSshHostConfig {
    std::string host_name;
    int port = 22;
    std::string user;
    // Only the files that exist, in OpenSSH's order, "~" expanded.
    std::vector<std::string> identity_files;
    // The first is where a newly accepted host key is added.
    std::vector<std::string> known_hosts_files;

    // Reads the settings for the host (port 0: the configuration's own). Nothing when ssh cannot
    // be run.
    static std::optional<CSshHostConfig> Read(const std::string& host, int port = 0);

    // An OpenSSH client configuration file to use instead of ~/.ssh/config (ssh -F); empty for
    // the operator's own. Tests point it at a file of their own.
    static void SetConfigFile(std::string file);
    static std::string ConfigFile();
};

// A host key as OpenSSH shows it: "SHA256:" and the unpadded base64 of the key's SHA-256 digest.
// Nothing when ssh-keygen cannot read the key. key_type is the key's name ("ssh-ed25519"), key the
// raw key bytes.
std::optional<std::string> SshKeyFingerprint(const std::string& key_type, const std::string& key);

// Base64 of bytes, with padding, as known_hosts lines hold keys.
std::string Base64(const std::string& bytes);

// Adds the host's key to the known-hosts file (made with its folder when missing): one line
// "host key_type base64", the host written "[host]:port" for a port other than 22. False when the
// file cannot be written.
bool AddKnownHost(const std::string& file, const std::string& host, int port,
                  const std::string& key_type, const std::string& key);
