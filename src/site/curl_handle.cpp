#include "site/curl_handle.h"

#include "data/busy_scope.h"

#include <mutex>

#include "site/http_limits.h"

namespace {

bool StartLibrary() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return started;
}

}  // namespace

CCurlHandle::CCurlHandle() {
    if (StartLibrary()) {
        handle_ = curl_easy_init();
    }
}

CCurlHandle::~CCurlHandle() {
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
    }
    curl_slist_free_all(headers_);
}

void CCurlHandle::ApplyLimits(const CHttpLimits& limits) {
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, limits.max_redirects);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
}

void CCurlHandle::SetHeaders(std::initializer_list<const char*> lines) {
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    for (const char* line : lines) {
        curl_slist* longer = curl_slist_append(headers_, line);
        if (longer == nullptr) {
            break;
        }
        headers_ = longer;
    }
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
}

long CCurlHandle::ResponseCode() const {
    long code = 0;
    if (curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) {
        return 0;
    }
    return code;
}

CURLcode CCurlHandle::Perform() {
    const CBusyScope busy;
    return curl_easy_perform(handle_);
}
