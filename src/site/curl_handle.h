#pragma once

#include <curl/curl.h>

#include <initializer_list>
#include <string_view>

struct CHttpLimits;

// One libcurl transfer handle, cleaned up with its header list when the object goes away. The
// library's process-wide start runs once, before the first handle is made.
class CCurlHandle {
  public:
    CCurlHandle();
    ~CCurlHandle();
    CCurlHandle(const CCurlHandle&) = delete;
    CCurlHandle& operator=(const CCurlHandle&) = delete;

    // False when the library could not make a handle; nothing may be done with it then.
    explicit operator bool() const { return handle_ != nullptr; }
    CURL* Get() const { return handle_; }

    // The settings every transfer with the site shares: web protocols only (also for redirects),
    // redirects followed up to the limit, the connect time-out and the low-speed limit, and no
    // signals (the name lookup time-out must not interrupt the program). Proxies come from the
    // usual environment variables, which the library reads itself.
    void ApplyLimits(const CHttpLimits& limits);

    // Request header lines to send: "Name: value" adds or replaces, "Name:" removes one that the
    // library would send on its own.
    void SetHeaders(std::initializer_list<const char*> lines);

    // Runs the transfer through the waiter (what names it there); the program counts as busy
    // meanwhile. A transfer the operator cancels ends at once with CURLE_ABORTED_BY_CALLBACK.
    CURLcode Perform(std::u16string_view what = {});
    long ResponseCode() const;

  private:
    CURL* handle_ = nullptr;
    curl_slist* headers_ = nullptr;
};
