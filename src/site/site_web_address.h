#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Where the site's web server is reached. The site addresses (the script, photo and poll
// addresses of the string table) begin with "http://%s" and are filled with the host typed at
// login, which is also the database server. When the database is reached another way (through an
// SSH tunnel on 127.0.0.1 and a local port, or on a host of its own), the deployment names the web
// server in its value SiteWebAddress: scheme, host and optional port, such as
// "https://www.example.com" or "http://10.0.0.5:8080". Without it the addresses stay as built.
class CSiteWebAddress {
  public:
    static constexpr std::string_view kSettingName = "SiteWebAddress";

    // No web address of its own: the login host serves the site.
    CSiteWebAddress() = default;
    // The web server at root, "scheme://host[:port]" as ParseRoot gives it.
    explicit CSiteWebAddress(std::u16string root) : root_(std::move(root)) {}
    // The deployment's value as it is now. A value that is not an http or https address of a
    // host (with an optional port, without a path) is reported on standard error and not used.
    static CSiteWebAddress FromDeployment();

    // "scheme://host[:port]" of a valid value (one trailing "/" is allowed and dropped); nothing
    // otherwise.
    static std::optional<std::u16string> ParseRoot(std::u16string_view value);

    const std::optional<std::u16string>& Root() const { return root_; }

    // A site address built for the login host moved to the web server: its beginning
    // "http://" + login_server is replaced by the root. Unchanged without a root, or when the
    // address does not begin that way.
    std::u16string Rebase(std::u16string_view address, std::u16string_view login_server) const;

  private:
    std::optional<std::u16string> root_;
};

// A site address formatted for the login host (CDbSession::ServerName) on the web server that the
// deployment names, read now.
std::u16string OnSiteWebServer(std::u16string_view address);
