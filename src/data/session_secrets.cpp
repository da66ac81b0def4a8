/*
 * Keeps one secret per kind in a map shared by the whole process, each access under its lock, and
 * overwrites a secret's bytes before it is replaced or dropped. DeploymentSecret joins this map
 * with the deployment file, and the file's value goes first.
 */
#include "data/session_secrets.h"

#include <map>
#include <mutex>

#include "data/settings.h"
#include "data/utf.h"

namespace {

struct HeldSecrets {
    std::mutex lock;
    std::map<SecretKind, std::string> secrets;
};

HeldSecrets& Secrets() {
    static HeldSecrets held;
    return held;
}

// Overwrites a secret's bytes before its memory is given back.
void Wipe(std::string& secret) {
    // Through volatile the writes must take place; plain writes to memory about to be freed could
    // be optimized away.
    volatile char* bytes = secret.data();
    for (std::size_t at = 0; at < secret.size(); ++at) {
        bytes[at] = 0;
    }
    secret.clear();
}

}  // namespace

void CSessionSecrets::Hold(SecretKind kind, std::string secret) {
    HeldSecrets& held = Secrets();
    const std::lock_guard<std::mutex> guard(held.lock);
    std::string& kept = held.secrets[kind];
    // Wiped first, since the assignment below may free the old buffer or hand it on with the old
    // bytes still in it.
    Wipe(kept);
    kept = std::move(secret);
}

std::optional<std::string> CSessionSecrets::Held(SecretKind kind) {
    HeldSecrets& held = Secrets();
    const std::lock_guard<std::mutex> guard(held.lock);
    const auto found = held.secrets.find(kind);
    if (found == held.secrets.end()) {
        return std::nullopt;
    }
    // The caller gets a copy, which Drop and Clear do not reach.
    return found->second;
}

void CSessionSecrets::Drop(SecretKind kind) {
    HeldSecrets& held = Secrets();
    const std::lock_guard<std::mutex> guard(held.lock);
    if (const auto found = held.secrets.find(kind); found != held.secrets.end()) {
        Wipe(found->second);
        held.secrets.erase(found);
    }
}

void CSessionSecrets::Clear() {
    HeldSecrets& held = Secrets();
    const std::lock_guard<std::mutex> guard(held.lock);
    for (auto& [kind, secret] : held.secrets) {
        Wipe(secret);
    }
    held.secrets.clear();
}

// For SiteUploadPassword with "x" held: a file value "y" gives "y", an empty or absent one gives
// "x". With nothing held, empty stays empty text and absent stays nothing, so the caller can still
// tell them apart.
std::optional<std::u16string> DeploymentSecret(const CSettings& settings, std::string_view name) {
    std::optional<std::u16string> in_file = settings.ReadText(name);
    // An upload password written empty is one to ask for (absent, sftp logs in with keys).
    if (in_file && !(in_file->empty() && name == "SiteUploadPassword")) {
        return in_file;
    }
    if (name != "SiteUploadPassword") {
        return in_file;
    }
    if (std::optional<std::string> held = CSessionSecrets::Held(SecretKind::kUpload)) {
        return FromUtf8(*held);
    }
    return in_file;
}
