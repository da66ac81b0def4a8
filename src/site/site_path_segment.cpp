/*
 * Decides whether a name can stand as one step of a path below the upload root, testing it again
 * at every level of percent decoding. The UTF-16 form converts its text and hands it to the UTF-8
 * form. The path check cuts a path at "/" and puts each piece through the same test.
 */
#include "site/site_path_segment.h"

#include <string>

#include "data/utf.h"
#include "site/upload_place.h"

namespace {

bool IsPlainSegment(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char byte : name) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '/' || byte == '\\' || code < 0x20 || code == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsSitePathSegment(std::string_view name) {
    std::string text(name);
    // Each decoding makes the text shorter or leaves it as it is: this ends.
    while (true) {
        // "%252e%252e" decodes to "%2e%2e" and then to "..", which is caught only because the test
        // runs again after each decoding.
        if (!IsPlainSegment(text)) {
            return false;
        }
        std::string decoded = DecodeUrlPath(text);
        if (decoded == text) {
            return true;
        }
        text = std::move(decoded);
    }
}

bool IsSitePathSegment(std::u16string_view name) {
    return IsSitePathSegment(std::string_view(ToUtf8(name)));
}

bool StaysBelowUploadRoot(std::string_view encoded_path) {
    if (encoded_path.empty() || encoded_path.front() != '/') {
        return false;
    }
    // Pieces are cut before decoding, so an escaped "%2F" stays inside its piece and is refused
    // there. An empty piece fails too: "/a//b" and "/a/" are both refused.
    std::size_t start = 1;
    while (true) {
        const std::size_t end = encoded_path.find('/', start);
        const std::string_view segment =
            encoded_path.substr(start, end == std::string_view::npos ? end : end - start);
        if (!IsSitePathSegment(std::string_view(DecodeUrlPath(segment)))) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}
