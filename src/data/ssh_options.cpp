/*
 * Decides which home folder counts and builds the ssh arguments that follow from it. When $HOME
 * and the password database agree, Common returns no options, since ssh then finds the same files
 * by itself.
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

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // equivalent sees through links but fails when a folder does not exist; the plain comparison
    // then decides.
    return std::filesystem::equivalent(a, b, error) || a == b;
}

}  // namespace

std::filesystem::path CSshOptions::Home() {
    const char* home = std::getenv("HOME");
    // An empty or relative $HOME is passed over.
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
    // Without a config file "/dev/null" is named, because leaving out -F would make ssh read the
    // one in the other home.
    std::vector<std::string> options{
        "-F", std::filesystem::exists(config, error) ? config.string() : "/dev/null", "-o",
        "UserKnownHostsFile=" + (ssh / "known_hosts").string()};
    for (const char* key : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        if (std::filesystem::exists(ssh / key, error)) {
            options.push_back("-o");
            options.push_back("IdentityFile=" + (ssh / key).string());
        }
    }
    return options;
}
