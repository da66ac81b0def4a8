#pragma once

#include "data/secret_store.h"

// The desktop's keyring over the Secret Service (KWallet on a Plasma desktop), through QtKeychain:
// each secret is an item of the service "Venlora" named by its key. A locked keyring is unlocked
// by the desktop's own prompt, which the keyring shows; while it is up the console paints but takes
// no input. There is no fallback to a file.
class CKeyringStore : public CSecretStore {
  public:
    static constexpr const char* kService = "Venlora";

    bool Available() override;
    Found Lookup(const CSecretKey& key) override;
    Found Store(const CSecretKey& key, std::string_view secret) override;
    Found Forget(const CSecretKey& key) override;
};
