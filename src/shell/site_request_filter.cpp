#include "shell/site_request_filter.h"

#include <QWebEngineUrlRequestInfo>

namespace {

int PortOrDefault(const QUrl& address) {
    return address.port(address.scheme() == QStringLiteral("https") ? 443 : 80);
}

bool IsWebScheme(const QString& scheme) {
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

}  // namespace

CSiteRequestFilter::CSiteRequestFilter(const QUrl& site, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), site_(site) {}

bool CSiteRequestFilter::Allows(const QUrl& site, const QUrl& address) {
    // A data address is the page's own text (the page itself is one): nothing goes out for it.
    if (address.scheme() == QStringLiteral("data")) {
        return true;
    }
    return site.isValid() && IsWebScheme(site.scheme()) && address.scheme() == site.scheme() &&
           !address.host().isEmpty() &&
           address.host().compare(site.host(), Qt::CaseInsensitive) == 0 &&
           PortOrDefault(address) == PortOrDefault(site);
}

void CSiteRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl address = info.requestUrl();
    if (Allows(site_, address)) {
        return;
    }
    info.block(true);
    NoteRefused(address);
}

void CSiteRequestFilter::NoteRefused(const QUrl& address) {
    const QString shown = address.toString(QUrl::RemoveUserInfo);
    if (!refused_.contains(shown)) {
        refused_.append(shown);
    }
    emit RequestRefused(address);
}
