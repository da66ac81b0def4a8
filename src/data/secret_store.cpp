/*
 * Builds the one text under which a secret is kept, from its kind, site and account, and holds the
 * process's single secret store, which is null until Install supplies one.
 */
#include "data/secret_store.h"

#include "data/utf.h"

std::u16string_view SecretKindName(SecretKind kind) {
    switch (kind) {
        case SecretKind::kDatabase:
            return u"database";
        case SecretKind::kUpload:
            return u"upload";
        case SecretKind::kKeyPassphrase:
            return u"ssh-key";
        case SecretKind::kOperator:
            return u"operator";
    }
    return u"database";
}

std::u16string CSecretKey::Name() const {
    // The site's length makes a ":" inside a site's name harmless.
    std::u16string name(SecretKindName(kind));
    name += u':';
    // Site "a:b" with account "c" gives "database:3:a:b:c", while site "a" with account "b:c"
    // gives "database:1:a:b:c".
    name += IntToText(static_cast<int>(site.size()));
    name += u':';
    name += site;
    name += u':';
    name += account;
    return name;
}

namespace {

std::unique_ptr<CSecretStore>& InstalledStore() {
    static std::unique_ptr<CSecretStore> store;
    return store;
}

}  // namespace

CSecretStore* CSecretStore::Installed() {
    return InstalledStore().get();
}

// The store held before is destroyed here, so a pointer got from Installed earlier must not be
// used after this call.
void CSecretStore::Install(std::unique_ptr<CSecretStore> store) {
    InstalledStore() = std::move(store);
}
