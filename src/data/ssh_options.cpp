/*
 * Works out whose home folder ssh should use and turns that into command-line options. Everything
 * hangs on comparing $HOME with the password database: when they name the same folder, Common and
 * OwnKnownHosts return nothing and ssh's defaults hold.
 */
#include "data/ssh_options.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::filesystem::path PasswordDatabaseHome() {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// Comparing on disk sees through symbolic links; where that fails, as with missing folders, equal
// spelling still counts.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) || a == b;
}

}  // namespace

std::filesystem::path CSshOptions::Home() {
    // A relative or empty $HOME is ignored in favour of the password database.
    const char* home = std::getenv("HOME");
    return home != nullptr && *home == '/' ? std::filesystem::path(home) : PasswordDatabaseHome();
}

bool CSshOptions::HomeIsOwnChoice() {
    return !SameFolder(Home(), PasswordDatabaseHome());
}

std::vector<std::string> CSshOptions::Common() {
    if (!HomeIsOwnChoice()) {
        return {};
    }
    const std::filesystem::path ssh = Home() / ".ssh";
    std::error_code error;
    const std::filesystem::path config = ssh / "config";
    // -F takes its file name as it stands.
    std::vector<std::string> options{
        "-F", std::filesystem::exists(config, error) ? config.string() : "/dev/null", "-o",
        "UserKnownHostsFile=" + FileValue(OwnKnownHosts())};
    // Key files that do not exist are left out, so ssh is not pointed at them.
    for (const char* key : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        if (std::filesystem::exists(ssh / key, error)) {
            options.push_back("-o");
            options.push_back("IdentityFile=" + FileValue(ssh / key));
        }
    }
    return options;
}

std::filesystem::path CSshOptions::OwnKnownHosts() {
    return HomeIsOwnChoice() ? Home() / ".ssh" / "known_hosts" : std::filesystem::path();
}

// The path /a b/50% becomes "/a b/50%%", quotes included.
std::string CSshOptions::FileValue(const std::filesystem::path& file) {
    std::string value = "\"";
    for (const char c : file.string()) {
        if (c == '"' || c == '\\' || c == '\'') {
            value += '\\';
        } else if (c == '%') {
            value += '%';
        }
        value += c;
    }
    return value + "\"";
}
