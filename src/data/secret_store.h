#pragma once

#include <memory>
#include <string>
#include <string_view>

// What a kept secret opens.
enum class SecretKind {
    kDatabase,       // the deployment's database account (DatabasePassword)
    kUpload,         // the account of the site's picture upload place (SiteUploadPassword)
    kKeyPassphrase,  // an SSH private key's passphrase; the account is the key file
    kOperator,       // an administrator's own database account
};

// The stable name of a kind, as it is kept in the keyring.
std::u16string_view SecretKindName(SecretKind kind);

// Which secret: of which site of the deployment (empty for a deployment without sites, and for a
// key's passphrase, which belongs to the key wherever it is used), for which account.
struct CSecretKey {
    std::u16string site;
    std::u16string account;
    SecretKind kind = SecretKind::kDatabase;

    // One text that names the key without ambiguity ("database:4:正式站点:site_admin").
    std::u16string Name() const;
};

// A place that keeps secrets for the operator outside every file of the console: the desktop's
// keyring. Nothing here ever falls back to writing a secret into a file.
class CSecretStore {
  public:
    enum class Outcome {
        kDone,
        kNotFound,
        kLocked,     // the keyring stayed locked: its own unlock prompt was dismissed or failed
        kNoService,  // no keyring service answers on the desktop's session bus
        kFailed,     // the keyring answered with an error
    };
    struct Found {
        Outcome outcome = Outcome::kNotFound;
        std::string secret;  // UTF-8, when found
        // The keyring's own words on a failure (never holds a secret).
        std::string failure;
    };

    virtual ~CSecretStore() = default;
    // True when a keyring service can be asked at all.
    virtual bool Available() = 0;
    // A locked keyring is unlocked by the desktop's own prompt first.
    virtual Found Lookup(const CSecretKey& key) = 0;
    virtual Found Store(const CSecretKey& key, std::string_view secret) = 0;
    virtual Found Forget(const CSecretKey& key) = 0;

    // The store of this process (the desktop's keyring in the program; none until one is set).
    static CSecretStore* Installed();
    static void Install(std::unique_ptr<CSecretStore> store);
};
