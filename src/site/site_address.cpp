/*
 * Cuts an http or https address into scheme, host, port and path, and writes those parts back as
 * the UTF-8 text for a transfer. Split works on views of the input: it takes the scheme, drops the
 * fragment, separates the path from the authority, then reads host and port from the authority,
 * giving up at the first part that does not fit. TransferUrl relies on what Split leaves behind: a
 * lower-case scheme, a host without its brackets and a port that is filled in.
 */
#include "site/site_address.h"

#include "data/utf.h"

namespace {

// Changes ASCII capitals only, whatever the locale; every other character comes back as it is.
char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A registered name (letters, digits, "-", ".", "_", and non-ASCII for international names) or
// an IPv4 address.
bool IsHostName(std::u16string_view host) {
    if (host.empty()) {
        return false;
    }
    for (const char16_t c : host) {
        // Anything above 0x7F passes unit by unit, so both halves of a surrogate pair are accepted
        // without being joined.
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == u'-' || c == u'.' || c == u'_' || c > 0x7F)) {
            return false;
        }
    }
    return true;
}

bool IsIpv6Literal(std::u16string_view host) {
    if (host.empty()) {
        return false;
    }
    for (const char16_t c : host) {
        if (!(IsHexDigit(c) || c == u':' || c == u'.')) {
            return false;
        }
    }
    return true;
}

std::optional<int> ParsePort(std::u16string_view digits) {
    // At most five digits keep the sum at 99999 or less, so it cannot overflow. Leading zeros
    // count towards the length: "00080" gives 80, "000080" gives nothing.
    if (digits.empty() || digits.size() > 5) {
        return std::nullopt;
    }
    int port = 0;
    for (const char16_t c : digits) {
        if (!IsDigit(c)) {
            return std::nullopt;
        }
        port = port * 10 + (c - u'0');
    }
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// "%" may stand, so a path that is already encoded is not encoded twice: "%20" stays "%20".
bool MayStandInAddress(unsigned char byte) {
    switch (byte) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return false;
        default:
            return byte > 0x20 && byte < 0x7F;
    }
}

}  // namespace

std::optional<CSiteAddress> CSiteAddress::Split(std::u16string_view address) {
    const std::size_t colon = address.find(u':');
    if (colon == std::u16string_view::npos || address.substr(colon + 1, 2) != u"//") {
        return std::nullopt;
    }
    CSiteAddress parts;
    for (const char16_t c : address.substr(0, colon)) {
        parts.scheme_.push_back(Lower(c));
    }
    int default_port = 0;
    if (parts.scheme_ == u"http") {
        default_port = 80;
    } else if (parts.scheme_ == u"https") {
        default_port = 443;
    } else {
        return std::nullopt;
    }

    std::u16string_view rest = address.substr(colon + 3);
    const std::size_t fragment = rest.find(u'#');
    if (fragment != std::u16string_view::npos) {
        rest = rest.substr(0, fragment);
    }
    const std::size_t path_start = rest.find_first_of(u"/?");
    std::u16string_view authority = rest.substr(0, path_start);
    if (path_start == std::u16string_view::npos) {
        parts.path_ = u"/";
    } else {
        parts.path_ = rest.substr(path_start);
        if (parts.path_.front() == u'?') {
            parts.path_.insert(0, 1, u'/');
        }
    }

    // The last "@" counts, so one inside a password stays with the part that is dropped:
    // "u:p@q@host" leaves "host". The path is already cut off, so an "@" there does no harm.
    const std::size_t at = authority.rfind(u'@');
    if (at != std::u16string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::u16string_view port_text;
    bool has_port = false;
    // A bracketed host is read apart because its own colons would look like the start of a port:
    // "[::1]:8080" gives host "::1" and port 8080.
    if (!authority.empty() && authority.front() == u'[') {
        const std::size_t close = authority.find(u']');
        if (close == std::u16string_view::npos) {
            return std::nullopt;
        }
        parts.host_ = authority.substr(1, close - 1);
        parts.bracketed_ = true;
        const std::u16string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != u':') {
                return std::nullopt;
            }
            has_port = true;
            port_text = after.substr(1);
        }
        if (!IsIpv6Literal(parts.host_)) {
            return std::nullopt;
        }
    } else {
        const std::size_t port_colon = authority.find(u':');
        parts.host_ = authority.substr(0, port_colon);
        if (port_colon != std::u16string_view::npos) {
            has_port = true;
            port_text = authority.substr(port_colon + 1);
        }
        if (!IsHostName(parts.host_)) {
            return std::nullopt;
        }
    }
    parts.port_ = default_port;
    if (has_port && !port_text.empty()) {
        const std::optional<int> port = ParsePort(port_text);
        if (!port) {
            return std::nullopt;
        }
        parts.port_ = *port;
    }
    return parts;
}

std::string CSiteAddress::TransferUrl() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = ToUtf8(scheme_) + "://";
    url += bracketed_ ? "[" + ToUtf8(host_) + "]" : ToUtf8(host_);
    if (port_ != (scheme_ == u"https" ? 443 : 80)) {
        url += ":" + std::to_string(port_);
    }
    for (const char byte : ToUtf8(path_)) {
        // The byte must be unsigned before it is shifted: a negative char would give an index
        // outside kHex. "ü" is the bytes C3 BC in UTF-8 and becomes "%C3%BC".
        const auto value = static_cast<unsigned char>(byte);
        if (MayStandInAddress(value)) {
            url.push_back(byte);
        } else {
            url.push_back('%');
            url.push_back(kHex[value >> 4]);
            url.push_back(kHex[value & 0x0F]);
        }
    }
    return url;
}
