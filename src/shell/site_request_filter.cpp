#include "shell/site_request_filter.h"

#include <QWebEngineUrlRequestInfo>

#include "shell/site_scheme_handler.h"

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
    if (CSiteSchemeHandler::IsFetched(address)) {
        // Handed over below; the handler checks the address again.
        if (!Allows(site_, CSiteSchemeHandler::FromFetched(address))) {
            info.block(true);
            NoteRefused(CSiteSchemeHandler::FromFetched(address));
        }
        return;
    }
    if (!Allows(site_, address)) {
        info.block(true);
        NoteRefused(address);
        return;
    }
    if (address.scheme() != QStringLiteral("data")) {
        // The engine would follow the site's redirects wherever they lead: the handler fetches
        // from the site instead.
        info.redirect(CSiteSchemeHandler::ToFetched(address));
    }
}

void CSiteRequestFilter::NoteRefused(const QUrl& address) {
    const QString shown = address.toString(QUrl::RemoveUserInfo);
    if (!refused_.contains(shown)) {
        refused_.append(shown);
    }
    emit RequestRefused(address);
}
