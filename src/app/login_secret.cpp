/*
 * Finds one log-in secret, holds it between attempts and sees to its storage once it has proved
 * right. Obtain goes from the secret already held to the installed keyring and then to a question,
 * and the caller reports the server's verdict through Succeeded or Refused. Those two steer the
 * next round: Succeeded passes the secret on and may store it, while Refused drops it and sets
 * refused_, which makes Obtain skip the keyring. The key last given to Obtain is the one Succeeded
 * stores under.
 */
#include "app/login_secret.h"

#include <algorithm>

#include "data/session_secrets.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/secret_prompt_dlg.h"

namespace {

constexpr int kNoKeyring = 5003;
constexpr int kKeyringLocked = 5004;
constexpr int kNotKept = 5005;
constexpr int kKeyringFailed = 5006;

bool SameKey(const CSecretKey& a, const CSecretKey& b) {
    return a.kind == b.kind && a.site == b.site && a.account == b.account;
}

}  // namespace

CLoginSecret::CLoginSecret(SecretKind kind, int question_string)
    : kind_(kind), question_string_(question_string) {}

std::optional<std::string> CLoginSecret::Obtain(QWidget* owner, const CSecretKey& key) {
    if (key_ && !SameKey(*key_, key)) {
        // Another site or account: nothing obtained for the one before counts.
        secret_.reset();
        refused_ = false;
    }
    key_ = key;
    // Without a call to Refused the answer stays held, along with remember_, so a log-in that
    // failed for another reason does not ask twice.
    if (secret_) {
        return secret_;
    }
    CSecretStore* const store = CSecretStore::Installed();
    const bool keyring = store != nullptr && store->Available();
    SecretQuestion question{WithValues(ResourceText(question_string_), {ToQString(key.account)}),
                            QString(), keyring};
    if (!keyring) {
        question.note = ResourceText(kNoKeyring);
    } else if (!refused_) {
        // Skipped after a refusal, since the keyring's copy was refused too. refused_ lasts until
        // an answer is given, so a cancelled question does not bring the keyring back for the same
        // key.
        CSecretStore::Found found = store->Lookup(key);
        switch (found.outcome) {
            case CSecretStore::Outcome::kDone:
                secret_ = std::move(found.secret);
                // It came from the keyring, so Succeeded need not store it again.
                remember_ = false;
                return secret_;
            case CSecretStore::Outcome::kNotFound:
                break;
            case CSecretStore::Outcome::kLocked:
                question.note = ResourceText(kKeyringLocked);
                break;
            case CSecretStore::Outcome::kNoService:
                question.note = ResourceText(kNoKeyring);
                // Available() said yes but the lookup met no service, so the offer made above is
                // withdrawn.
                question.remember_offered = false;
                break;
            case CSecretStore::Outcome::kFailed:
                question.note = WithValues(ResourceText(kKeyringFailed),
                                           {QString::fromStdString(found.failure)});
                break;
        }
    }
    std::optional<SecretAnswer> answer = AskSecret(owner, question);
    if (!answer) {
        return std::nullopt;
    }
    secret_ = answer->secret.toStdString();
    answer->secret.fill(QChar(u'\0'));
    remember_ = answer->remember;
    refused_ = false;
    return secret_;
}

void CLoginSecret::Succeeded(QWidget* owner) {
    if (!secret_ || !key_) {
        return;
    }
    // The database's password goes on with the session's own log-in (CDbSession::Login); the
    // others are held for the links that are opened later.
    if (kind_ != SecretKind::kDatabase) {
        CSessionSecrets::Hold(kind_, *secret_);
    }
    if (!remember_) {
        return;
    }
    // Cleared before the attempt, so a store that fails is told once and not tried again at the
    // next Succeeded.
    remember_ = false;
    CSecretStore* const store = CSecretStore::Installed();
    const CSecretStore::Found stored =
        store != nullptr ? store->Store(*key_, *secret_)
                         : CSecretStore::Found{CSecretStore::Outcome::kNoService, {}, {}};
    if (stored.outcome != CSecretStore::Outcome::kDone) {
        QString why = QString::fromStdString(stored.failure);
        if (stored.outcome == CSecretStore::Outcome::kLocked) {
            why = ResourceText(kKeyringLocked);
        } else if (stored.outcome == CSecretStore::Outcome::kNoService) {
            why = ResourceText(kNoKeyring);
        }
        ShowMessage(owner, MessageRequest{WithValues(ResourceText(kNotKept), {why}),
                                          MessageButtons::kOk,
                                          MessageIcon::kWarning,
                                          {}});
    }
}

void CLoginSecret::Refused() {
    if (secret_) {
        std::fill(secret_->begin(), secret_->end(), '\0');
    }
    secret_.reset();
    remember_ = false;
    refused_ = true;
}
