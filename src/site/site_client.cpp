#include "site/site_client.h"

#include <optional>
#include <string>

#include "data/string_table.h"
#include "data/utf.h"
#include "site/curl_handle.h"
#include "site/http_limits.h"
#include "site/site_address.h"

namespace {

// The agent name, sent both as User-Agent and as Referer.
constexpr int kAgentNameString = 128;

// Collects the answer: the body bytes, and whether the header block of the latest answer (the
// final one after redirects) arrived complete.
struct Exchange {
    std::string bytes;
    bool headers_complete = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto* exchange = static_cast<Exchange*>(context);
    exchange->bytes.append(data, size * count);
    return size * count;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* context) {
    auto* exchange = static_cast<Exchange*>(context);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer begins (after a redirect): only its own headers count.
        exchange->headers_complete = false;
        exchange->bytes.clear();
    } else if (line == "\r\n" || line == "\n") {
        exchange->headers_complete = true;
    }
    return size * count;
}

}  // namespace

bool CSiteClient::Request(std::u16string_view url, std::u16string& body, bool post) {
    const std::optional<CSiteAddress> address = CSiteAddress::Split(url);
    if (!address || address->Host().size() > kMaxPartLength ||
        address->Path().size() > kMaxPartLength) {
        return false;
    }
    const std::string agent = ToUtf8(CStringTable::Get(kAgentNameString));

    CCurlHandle curl;
    if (!curl) {
        return false;
    }
    CURL* handle = curl.Get();
    curl.ApplyLimits(CHttpLimits::Current());
    const std::string transfer_url = address->TransferUrl();
    curl_easy_setopt(handle, CURLOPT_URL, transfer_url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(handle, CURLOPT_REFERER, agent.c_str());
    // Always from the server itself, never from a cache on the way; no accept types; a POST
    // carries no body and so no content type.
    curl.SetHeaders({"Accept:", "Pragma: no-cache", "Cache-Control: no-cache", "Content-Type:"});
    if (post) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    }
    Exchange exchange;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);

    const CURLcode outcome = curl.Perform(url);
    // The status counts once the final answer's headers are complete; a failure while its body
    // was read only shortens the body.
    const bool answered = outcome == CURLE_OK || exchange.headers_complete;
    if (!answered || outcome == CURLE_TOO_MANY_REDIRECTS || curl.ResponseCode() != 200) {
        return false;
    }
    body = FromUtf16Le(exchange.bytes);
    return true;
}
