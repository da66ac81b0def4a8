#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/secret_store.h"

class CSettings;

// The secrets of this run that the deployment file does not hold: typed at log-in or taken from
// the keyring, kept in memory only, so that a link opened again later (after the idle release, a
// lost link, an upload) uses them too. Never written anywhere.
class CSessionSecrets {
  public:
    static void Hold(SecretKind kind, std::string secret);
    static std::optional<std::string> Held(SecretKind kind);
    static void Drop(SecretKind kind);
    static void Clear();
};

// A secret of the deployment: the value the file holds (read by the file's own rules), else, for
// SiteUploadPassword, the one this run holds; nothing when neither has it. A SiteUploadPassword
// written empty is one to be asked: the run's is taken when it holds one. (The database's password
// is the session's: its log-in keeps it, CDbSession::Login.)
std::optional<std::u16string> DeploymentSecret(const CSettings& settings, std::string_view name);
