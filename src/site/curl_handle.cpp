/*
 * Runs libcurl transfers that block the caller but can be cancelled. Perform gives the easy handle
 * a multi handle for the length of one call and passes CStatementWaiter a work function and a
 * cancel function, which share one atomic flag. Limits and headers are set on the handle before
 * Perform, once the caller has tested that the handle exists.
 */
#include "site/curl_handle.h"

#include <atomic>
#include <mutex>

#include "data/busy_scope.h"
#include "data/statement_waiter.h"

#include "site/http_limits.h"

namespace {

bool StartLibrary() {
    static std::once_flag once;
    static bool started = false;
    // Threads that arrive during the first start wait for it to end. Its result is kept, so after
    // a failure every later object has a null handle.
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
        // A failed append returns null and leaves the old list as it was; assigning straight to
        // headers_ would lose the list.
        curl_slist* longer = curl_slist_append(headers_, line);
        if (longer == nullptr) {
            break;
        }
        headers_ = longer;
    }
    // libcurl keeps only the pointer, so the list must live as long as the handle may use it. This
    // call also replaces the pointer to the list freed above.
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
}

long CCurlHandle::ResponseCode() const {
    long code = 0;
    if (curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) {
        return 0;
    }
    return code;
}

namespace {

// Asked by the library while the transfer runs: a cancelled transfer ends.
int OnProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(context)->load() ? 1 : 0;
}

// The transfer through a multi handle of its own, so that a cancel wakes its wait at once instead
// of at the library's next progress call.
CURLcode PerformCancellable(CURL* handle, CURLM* multi, const std::atomic<bool>& cancelled) {
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    // Stands when the loop ends through the flag before any result has been read.
    CURLcode outcome = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (!cancelled) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            outcome = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        bool ended = false;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                outcome = message->data.result;
                ended = true;
            }
        }
        if (ended || running == 0) {
            break;
        }
        // A wake-up sent between the test of the flag and this call is not lost: it makes the next
        // poll return at once.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, handle);
    return outcome;
}

}  // namespace

CURLcode CCurlHandle::Perform(std::u16string_view what) {
    const CBusyScope busy;
    std::atomic<bool> cancelled{false};
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return CURLE_FAILED_INIT;
    }
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, &cancelled);
    // libcurl leaves the progress function uncalled unless this is switched off.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    CURLcode outcome = CURLE_ABORTED_BY_CALLBACK;
    CStatementWaiter::Request request;
    request.kind = CStatementWaiter::Kind::kSiteCall;
    request.detail = what;
    // The functions refer to locals of this call, so the work must have ended before Run returns.
    request.work = [this, multi, &cancelled, &outcome] {
        outcome = PerformCancellable(handle_, multi, cancelled);
    };
    request.cancel = [multi, &cancelled] {
        // The flag goes first, so that the woken loop finds it set.
        cancelled = true;
        curl_multi_wakeup(multi);
    };
    if (CStatementWaiter::Run(request) != CStatementWaiter::Outcome::kDone) {
        outcome = CURLE_ABORTED_BY_CALLBACK;
    }
    curl_multi_cleanup(multi);
    return outcome;
}
