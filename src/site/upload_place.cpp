/*
 * Turns the deployment's upload address into a protocol, host, port and root folder, and builds
 * from these the URL and the server-side path of a picture. Parsing refuses what it cannot split
 * without doubt, so the later steps can simply join the stored parts. The root is stored still
 * percent-encoded: the URL uses it as it is, while the server path decodes it together with the
 * picture's path. The account, password and certificate file come from settings of their own,
 * never from the address.
 */
#include "site/upload_place.h"

#include <iostream>

#include "data/session_secrets.h"
#include "data/settings.h"
#include "data/utf.h"
#include "site/masked_address.h"

namespace {

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    // No digit has this value, so DecodeUrlPath can tell a broken escape from a zero.
    return -1;
}

// A registered name (letters, digits, "-", ".", "_", and non-ASCII for international names) or an
// IPv4 address: nothing that the transfer library would read as the start of a path, a query, a
// fragment or an encoded byte ("web?x", "%2e").
bool IsHostName(std::string_view host) {
    if (host.empty()) {
        return false;
    }
    for (const char byte : host) {
        const auto value = static_cast<unsigned char>(byte);
        const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
        const bool digit = byte >= '0' && byte <= '9';
        // Bytes above 0x7F belong to UTF-8 characters and pass; "%", ":", "[" and "@" do not.
        if (!(letter || digit || byte == '-' || byte == '.' || byte == '_' || value > 0x7F)) {
            return false;
        }
    }
    return true;
}

bool IsIpv6Literal(std::string_view host) {
    return !host.empty() && host.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
}

}  // namespace

std::string DecodeUrlPath(std::string_view encoded) {
    std::string decoded;
    for (std::size_t at = 0; at < encoded.size(); ++at) {
        // "%2e" gives 2 * 16 + 14 = 46, a dot. An escape cut off at the end or with a wrong digit
        // is copied as it stands. One call undoes one level only: "%252e" becomes "%2e", since
        // decoded characters are not looked at again.
        if (encoded[at] == '%' && at + 2 < encoded.size()) {
            const int high = HexValue(encoded[at + 1]);
            const int low = HexValue(encoded[at + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                at += 2;
                continue;
            }
        }
        decoded.push_back(encoded[at]);
    }
    return decoded;
}

std::optional<CUploadPlace> CUploadPlace::Parse(std::u16string_view address) {
    const std::string text = ToUtf8(address);
    // A line break in the address could otherwise end up in a server command, where it would begin
    // a new one.
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F || byte == ' ') {
            return std::nullopt;
        }
    }
    CUploadPlace place;
    const std::size_t scheme_end = text.find("://");
    if (scheme_end == std::string::npos) {
        return std::nullopt;
    }
    std::string scheme = text.substr(0, scheme_end);
    for (char& letter : scheme) {
        if (letter >= 'A' && letter <= 'Z') {
            letter = static_cast<char>(letter - 'A' + 'a');
        }
    }
    if (scheme == "sftp") {
        place.protocol_ = Protocol::kSftp;
    } else if (scheme == "ftp") {
        place.protocol_ = Protocol::kFtp;
    } else if (scheme == "ftps") {
        place.protocol_ = Protocol::kFtps;
    } else {
        return std::nullopt;
    }
    const std::size_t authority_start = scheme_end + 3;
    std::size_t path_start = text.find('/', authority_start);
    if (path_start == std::string::npos) {
        path_start = text.size();
    }
    const std::string authority = text.substr(authority_start, path_start - authority_start);
    std::string path = text.substr(path_start);
    // An "@" is refused only before the path, as a folder name may hold one; "?" and "#" are
    // refused anywhere and must be written as escapes.
    if (authority.find('@') != std::string::npos || text.find_first_of("?#") != std::string::npos) {
        return std::nullopt;
    }
    std::string host = authority;
    std::string port;
    if (!host.empty() && host.front() == '[') {
        // "[::1]:2222" is split into "::1" and ":2222". The brackets are dropped and only noted in
        // bracketed_, so that Url can put them back.
        const std::size_t close = host.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        place.bracketed_ = true;
        if (!port.empty() && port.front() != ':') {
            return std::nullopt;
        }
        if (!port.empty()) {
            port.erase(0, 1);
        }
    } else if (const std::size_t colon = host.find(':'); colon != std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    if (place.bracketed_ ? !IsIpv6Literal(host) : !IsHostName(host)) {
        return std::nullopt;
    }
    if (!port.empty()) {
        // Five digits at most keep std::stoi within range; 99999 still gets through and is stopped
        // by the check that follows. An empty port, as in "host:", leaves the default in place.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const int number = std::stoi(port);
        if (number < 1 || number > 65535) {
            return std::nullopt;
        }
        place.port_ = number;
    }
    // Picture paths begin with "/", so a root without a trailing slash joins to them without a
    // double one. A root of "/" becomes empty.
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    place.host_ = host;
    place.root_ = path;
    return place;
}

std::optional<CUploadPlace> CUploadPlace::FromDeployment() {
    const CSettings settings;
    const std::optional<std::u16string> value = settings.ReadText(kAddressSetting);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    std::optional<CUploadPlace> place = Parse(*value);
    if (!place) {
        std::cerr << "venlora: ignoring SiteUploadAddress \"" << WithPasswordMasked(ToUtf8(*value))
                  << "\": give sftp://, ftp:// or ftps://, the host, an optional port and the "
                     "folder of the site's root, e.g. sftp://www.example.com/var/www/site\n";
        return std::nullopt;
    }
    // Set only after the address has been accepted. A missing account or password becomes an empty
    // string rather than an error.
    place->SetAccount(ToUtf8(settings.ReadText(kAccountSetting).value_or(u"")),
                      ToUtf8(DeploymentSecret(settings, kPasswordSetting).value_or(u"")));
    place->SetTlsCaFile(ToNarrow(settings.ReadText("SiteUploadTlsCa").value_or(u"")));
    return place;
}

void CUploadPlace::SetAccount(std::string account, std::string password) {
    account_ = std::move(account);
    password_ = std::move(password);
}

std::string CUploadPlace::Url(std::string_view encoded_path, const std::string& host,
                              int port) const {
    const std::string& name = host.empty() ? host_ : host;
    // A host passed in, such as the real name behind an SSH alias, comes without brackets, so a
    // colon in it marks an IPv6 address. The place's own host goes by what Parse saw.
    const bool bracket = host.empty() ? bracketed_ : name.find(':') != std::string::npos;
    const int number = port != 0 ? port : port_;
    // ftps here is explicit TLS: the library's ftp scheme, with TLS required on the connection.
    std::string url = protocol_ == Protocol::kSftp ? "sftp://" : "ftp://";
    url += bracket ? "[" + name + "]" : name;
    // Without a number from either side the URL names no port, and the library uses the scheme's
    // default.
    if (number != 0) {
        url += ":" + std::to_string(number);
    }
    url += root_;
    url += encoded_path;
    return url;
}

std::string CUploadPlace::ServerPath(std::string_view encoded_path) const {
    std::string path = DecodeUrlPath(root_ + std::string(encoded_path));
    // In an ftp URL the slash after the host only separates, and the path counts from the login
    // folder. With the root "/site", "/a%20b.jpg" becomes "site/a b.jpg" for ftp and ftps but
    // "/site/a b.jpg" for sftp, where the path is absolute.
    if (protocol_ != Protocol::kSftp && !path.empty() && path.front() == '/') {
        path.erase(0, 1);
    }
    return path;
}
