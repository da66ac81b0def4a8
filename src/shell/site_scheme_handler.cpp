#include "shell/site_scheme_handler.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "shell/site_request_filter.h"

namespace {

// RegisterSchemes and IsFetched spell the full scheme names out, so a change here must be made
// there too.
constexpr QLatin1StringView kPrefix("venlora-");
// A page's resource that takes longer than this is given up.
constexpr int kTransferTimeoutMs = 30000;

}  // namespace

CSiteSchemeHandler::CSiteSchemeHandler(const QUrl& site, CSiteRequestFilter* filter,
                                       QObject* parent)
    : QWebEngineUrlSchemeHandler(parent),
      site_(site),
      filter_(filter),
      network_(new QNetworkAccessManager(this)) {
    // Hands 3xx answers to Answer unfollowed; an automatic redirect would reach another host
    // before the site check.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network_->setTransferTimeout(kTransferTimeoutMs);
}

CSiteSchemeHandler::~CSiteSchemeHandler() = default;

void CSiteSchemeHandler::RegisterSchemes() {
    for (const char* name : {"venlora-http", "venlora-https"}) {
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::HostAndPort);
        const bool secure = QByteArrayView(name) == "venlora-https";
        // The engine knows no default port for a custom scheme, so each gets that of the scheme it
        // stands for.
        scheme.setDefaultPort(secure ? 443 : 80);
        scheme.setFlags(secure
                            ? QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                            : QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
}

QUrl CSiteSchemeHandler::ToFetched(const QUrl& address) {
    QUrl fetched = address;
    fetched.setScheme(kPrefix + address.scheme());
    return fetched;
}

// Cuts the prefix's length without looking at it: "venlora-https" gives "https", but a plain
// "http" would give an empty scheme. Rely on the result only where IsFetched holds.
QUrl CSiteSchemeHandler::FromFetched(const QUrl& fetched) {
    QUrl address = fetched;
    address.setScheme(fetched.scheme().mid(kPrefix.size()));
    return address;
}

bool CSiteSchemeHandler::IsFetched(const QUrl& address) {
    return address.scheme() == QStringLiteral("venlora-http") ||
           address.scheme() == QStringLiteral("venlora-https");
}

// The address is the plain http or https one, because requestStarted compares it after
// FromFetched. The match is on the whole address: one with another query goes to the site.
void CSiteSchemeHandler::SetPage(const QUrl& address, const QByteArray& html) {
    page_address_ = address;
    page_ = html;
}

void CSiteSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl address = FromFetched(job->requestUrl());
    if (IsFetched(job->requestUrl()) && address == page_address_ && job->requestMethod() == "GET") {
        // As a child of the job, the buffer lives as long as the engine may read from it.
        auto* body = new QBuffer(job);
        body->setData(page_);
        body->open(QIODevice::ReadOnly);
        job->reply("text/html;charset=utf-8", body);
        return;
    }
    if (!IsFetched(job->requestUrl()) || job->requestMethod() != "GET" ||
        !CSiteRequestFilter::Allows(site_, address)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    Fetch(job, address, 0);
}

// redirects is the number of hops already followed for this job, 0 for the first request.
void CSiteSchemeHandler::Fetch(QPointer<QWebEngineUrlRequestJob> job, const QUrl& address,
                               int redirects) {
    QNetworkRequest request(address);
    if (!user_agent_.isEmpty()) {
        request.setHeader(QNetworkRequest::UserAgentHeader, user_agent_);
    }
    QNetworkReply* reply = network_->get(request);
    // The page may be gone (or shown again) before the answer comes.
    connect(job.data(), &QObject::destroyed, reply, &QNetworkReply::abort);
    // When the job is destroyed, the abort also ends in finished; Answer then finds a null job and
    // only disposes of the reply.
    connect(reply, &QNetworkReply::finished, this,
            [this, job, reply, redirects] { Answer(job, reply, redirects); });
}

void CSiteSchemeHandler::Answer(QPointer<QWebEngineUrlRequestJob> job, QNetworkReply* reply,
                                int redirects) {
    // Deferred because this runs inside the reply's own signal, and the reply is still read below.
    reply->deleteLater();
    if (job == nullptr) {
        return;
    }
    // Reads as 0 when no HTTP answer came, such as after a refused connection.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
        const QUrl target = reply->url().resolved(
            QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::TolerantMode));
        // Allows accepts data addresses as inline content, so a redirect to one has to be refused
        // separately.
        if (!CSiteRequestFilter::Allows(site_, target) ||
            target.scheme() == QStringLiteral("data")) {
            filter_->NoteRefused(target);
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
        } else if (redirects >= kMostRedirects) {
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
        } else {
            Fetch(job, target, redirects + 1);
        }
        return;
    }
    if (status == 0) {
        job->fail(reply->error() == QNetworkReply::ConnectionRefusedError
                      ? QWebEngineUrlRequestJob::UrlNotFound
                      : QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (type.isEmpty()) {
        type = "application/octet-stream";
    }
    // The job owns the body; an error page of the site (a 404) is shown as the site shows it.
    auto* body = new QBuffer(job);
    body->setData(reply->readAll());
    body->open(QIODevice::ReadOnly);
    job->reply(type, body);
}
