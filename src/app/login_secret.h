#pragma once

#include <QString>

#include <optional>
#include <string>

#include "data/secret_store.h"

class QWidget;

// One secret that the log-in needs and the deployment file does not hold (the database account's
// password, the upload account's): taken from the desktop's keyring when it keeps it, else asked,
// offering 记住口令 when there is a keyring to keep it in. Without a keyring service the question
// says so and the secret is asked at every log-in; it is never written into a file.
class CLoginSecret {
  public:
    CLoginSecret(SecretKind kind, int question_string);

    // The secret for this key: the one obtained before for the same key, else the keyring's,
    // else the operator's answer; nothing when he cancels.
    std::optional<std::string> Obtain(QWidget* owner, const CSecretKey& key);
    // The log-in went through with it: the session holds it for later links (the database's
    // password with the session's own log-in), and the keyring
    // keeps it when the operator asked for that (a failure to keep it is told).
    void Succeeded(QWidget* owner);
    // The server refused it: the next Obtain asks again (the keyring's copy too was wrong; a new
    // answer kept replaces it).
    void Refused();

  private:
    SecretKind kind_;
    int question_string_;
    std::optional<CSecretKey> key_;
    std::optional<std::string> secret_;
    bool remember_ = false;
    bool refused_ = false;
};
