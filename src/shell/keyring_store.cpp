#include "shell/keyring_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

#include "shell/qt_text.h"

namespace {

constexpr const char* kSecretService = "org.freedesktop.secrets";
// The names a keyring that QtKeychain can use answers under on the session bus.
constexpr const char* kKeyringNames[] = {kSecretService, "org.kde.kwalletd6", "org.kde.kwalletd5"};
constexpr int kBusTimeoutMs = 5000;

// Runs a job to its end; the interface is painted meanwhile (a keyring may show its unlock prompt)
// but takes no input.
void RunToEnd(QKeychain::Job& job) {
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

QDBusMessage CallSecretService(const QString& path, const QString& interface, const QString& method,
                               const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kSecretService, path, interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kBusTimeoutMs);
}

// True when the Secret Service's default collection is there and locked (after a lookup that
// found nothing: its unlock prompt was dismissed).
bool DefaultCollectionLocked() {
    const QDBusMessage alias =
        CallSecretService(QStringLiteral("/org/freedesktop/secrets"),
                          QStringLiteral("org.freedesktop.Secret.Service"),
                          QStringLiteral("ReadAlias"), {QStringLiteral("default")});
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty()) {
        return false;
    }
    const QString path = alias.arguments().constFirst().value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QStringLiteral("/")) {
        return false;
    }
    const QDBusMessage locked = CallSecretService(
        path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
        {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    if (locked.type() != QDBusMessage::ReplyMessage || locked.arguments().isEmpty()) {
        return false;
    }
    return locked.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

CSecretStore::Found OutcomeOf(CKeyringStore& store, const QKeychain::Job& job) {
    using Outcome = CSecretStore::Outcome;
    CSecretStore::Found found;
    switch (job.error()) {
        case QKeychain::NoError:
            found.outcome = Outcome::kDone;
            return found;
        case QKeychain::EntryNotFound:
            found.outcome = DefaultCollectionLocked() ? Outcome::kLocked : Outcome::kNotFound;
            return found;
        case QKeychain::AccessDenied:
        case QKeychain::AccessDeniedByUser:
            found.outcome = Outcome::kLocked;
            break;
        case QKeychain::NoBackendAvailable:
            found.outcome = Outcome::kNoService;
            break;
        default:
            found.outcome = store.Available() ? Outcome::kFailed : Outcome::kNoService;
            break;
    }
    found.failure = job.errorString().toStdString();
    return found;
}

}  // namespace

bool CKeyringStore::Available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    const QStringList activatable = bus.interface()->activatableServiceNames();
    for (const char* name : kKeyringNames) {
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(name)) ||
            activatable.contains(QString::fromLatin1(name))) {
            return true;
        }
    }
    return false;
}

CSecretStore::Found CKeyringStore::Lookup(const CSecretKey& key) {
    if (!Available()) {
        return Found{Outcome::kNoService, {}, {}};
    }
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
    job.setKey(ToQString(key.Name()));
    RunToEnd(job);
    Found found = OutcomeOf(*this, job);
    if (found.outcome == Outcome::kDone) {
        QString text = job.textData();
        found.secret = text.toStdString();
        text.fill(QChar(u'\0'));
    }
    return found;
}

CSecretStore::Found CKeyringStore::Store(const CSecretKey& key, std::string_view secret) {
    if (!Available()) {
        return Found{Outcome::kNoService, {}, {}};
    }
    QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
    job.setKey(ToQString(key.Name()));
    QString text = QString::fromUtf8(secret.data(), static_cast<qsizetype>(secret.size()));
    job.setTextData(text);
    text.fill(QChar(u'\0'));
    RunToEnd(job);
    return OutcomeOf(*this, job);
}

CSecretStore::Found CKeyringStore::Forget(const CSecretKey& key) {
    if (!Available()) {
        return Found{Outcome::kNoService, {}, {}};
    }
    QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
    job.setKey(ToQString(key.Name()));
    RunToEnd(job);
    return OutcomeOf(*this, job);
}
