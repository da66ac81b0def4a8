#pragma once

#include <optional>
#include <string>
#include <string_view>

// An absolute web address split into its parts: scheme, host, port and path. The query string
// stays part of the path; a fragment is dropped (it never goes to the server), and so is any user
// name and password before the host (requests carry none).
class CSiteAddress {
  public:
    // "http" (default port 80) or "https" (default port 443), as lower case.
    const std::u16string& Scheme() const { return scheme_; }
    // Without the brackets of an IPv6 literal.
    const std::u16string& Host() const { return host_; }
    int Port() const { return port_; }
    // Starts with "/"; an address without a path gets "/".
    const std::u16string& Path() const { return path_; }

    // Nothing when the address is not an absolute http or https address with a host, or names a
    // port that is not a number from 1 to 65535.
    static std::optional<CSiteAddress> Split(std::u16string_view address);

    // The address as UTF-8 for the transfer library: the port only when it is not the scheme's
    // default, and every byte of the path that may not stand in an address (controls, blanks,
    // non-ASCII) percent-encoded.
    std::string TransferUrl() const;

  private:
    std::u16string scheme_;
    std::u16string host_;
    int port_ = 0;
    std::u16string path_;
    bool bracketed_ = false;
};
