#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the site's picture files are put: the deployment value SiteUploadAddress names the server
// and the folder that holds the site's root ("sftp://host[:port]/path/to/site/root",
// "ftp://host[:port]/path" or "ftps://host[:port]/path"); SiteUploadAccount and SiteUploadPassword
// name the account. ftps is FTP with explicit TLS (AUTH TLS) whose certificate is verified; an
// sftp place without an account or password logs in as OpenSSH would (the operator's
// ~/.ssh/config, agent and key files). A file of the site lies below the root at the path the web
// server serves it from.
//
// The sftp path is absolute on the server; the ftp path is taken from the account's login folder,
// as FTP addresses are ("%2F" at its start makes it absolute).
class CUploadPlace {
  public:
    static constexpr std::string_view kAddressSetting = "SiteUploadAddress";
    static constexpr std::string_view kAccountSetting = "SiteUploadAccount";
    static constexpr std::string_view kPasswordSetting = "SiteUploadPassword";

    enum class Protocol { kSftp, kFtp, kFtps };

    // Nothing when the text is not such an address: another scheme, no host or a host that is
    // neither a name nor an address (an encoded byte, a "?" or "#" in it), a port that is not
    // 1 to 65535, a user or password in it, a query or fragment, or control characters.
    static std::optional<CUploadPlace> Parse(std::u16string_view address);
    // The deployment's place as it is now, with its account; nothing when SiteUploadAddress is not
    // set or not valid (which is reported on standard error).
    static std::optional<CUploadPlace> FromDeployment();

    Protocol Kind() const { return protocol_; }
    const std::string& Host() const { return host_; }
    // 0 when the address names none (the protocol's own port, or the SSH configuration's).
    int Port() const { return port_; }
    // The root folder as UTF-8, percent-encoded as in the address, without a trailing "/"; empty
    // for the login folder (ftp) or "/" (sftp).
    const std::string& EncodedRoot() const { return root_; }
    const std::string& Account() const { return account_; }
    const std::string& Password() const { return password_; }
    void SetAccount(std::string account, std::string password);
    // A certificate authority file for ftps besides the system's (SiteUploadTlsCa); empty for
    // the system's only.
    const std::string& TlsCaFile() const { return tls_ca_file_; }
    void SetTlsCaFile(std::string file) { tls_ca_file_ = std::move(file); }

    // The address of a file or folder below the root for the transfer library; encoded_path is a
    // percent-encoded path beginning with "/". The host and port given here replace the
    // address's own (an SSH configuration's alias resolved), unless empty and 0.
    std::string Url(std::string_view encoded_path, const std::string& host = {},
                    int port = 0) const;
    // The path of that file on the server as the server's commands name it: decoded, absolute
    // for sftp, from the login folder for ftp.
    std::string ServerPath(std::string_view encoded_path) const;

  private:
    Protocol protocol_ = Protocol::kSftp;
    std::string host_;
    bool bracketed_ = false;
    int port_ = 0;
    std::string root_;
    std::string account_;
    std::string password_;
    std::string tls_ca_file_;
};

// The percent-decoded bytes of an address path.
std::string DecodeUrlPath(std::string_view encoded);
