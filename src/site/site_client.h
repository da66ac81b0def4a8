#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The program's road to the site's own scripts: one synchronous HTTP/1.0 request, answered by a
// success flag and the response body as text.
class CSiteClient {
  public:
    // Longest host, and longest path with its query, that an address may have.
    static constexpr std::size_t kMaxPartLength = 259;

    // Sends a GET (or, with post, a POST without a body) to the absolute address and waits for
    // the answer; redirects are followed. True only when the final answer has status 200: body
    // is then replaced by the response body, decoded as UTF-16LE (an odd last byte is dropped).
    // A transfer that breaks off after that answer began keeps the body received so far and
    // still counts as success. In every other case the result is false and body is left as it
    // was; an address that cannot be split, or whose host or path is too long, fails before
    // anything is sent. Nothing is cached.
    static bool Request(std::u16string_view url, std::u16string& body, bool post = false);
};
