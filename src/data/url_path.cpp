/*
 * Percent-encodes a path for a URL, working on its UTF-8 bytes.
 */
#include "data/url_path.h"

#include "data/utf.h"

namespace {

bool StandsInPath(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    switch (byte) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        // The slash stands, so the path keeps its folders. "%" is not listed, so an already
        // encoded "%20" becomes "%2520".
        case '/':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::u16string EncodeUrlPath(std::u16string_view path) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string encoded;
    encoded.reserve(path.size());
    for (const char byte : ToUtf8(path)) {
        // char may be signed; without the cast, bytes from 0x80 up could give a negative index
        // into kHex.
        const auto value = static_cast<unsigned char>(byte);
        if (StandsInPath(value)) {
            encoded.push_back(static_cast<char16_t>(value));
        } else {
            encoded.push_back(u'%');
            // For U+00E9 the bytes are C3 and A9, giving "%C3%A9".
            encoded.push_back(kHex[value >> 4]);
            encoded.push_back(kHex[value & 0x0F]);
        }
    }
    return encoded;
}
