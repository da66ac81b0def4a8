#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// An FTP server (tests/support/ftp_server.py, on Debian's python3-pyftpdlib) on a free loopback
// port for the length of a test: one account whose home is a folder of the test's choice. With a
// certificate and key it speaks explicit TLS only (AUTH TLS required). Folders below the home
// may be made read-only for the account.
class FtpTestServer {
  public:
    struct Options {
        std::filesystem::path folder{};
        std::string user = "uploader";
        std::string password = "pass-word";
        std::string certificate_file{};
        std::string key_file{};
        std::vector<std::string> read_only{};
        // Bytes per second of every data connection; 0 for no limit.
        int throttle = 0;
        // An upload to a file whose name holds fail_name_part is answered, once its data came,
        // with this reply code (451, 452 or 552: could not write, no room); 0 for none.
        int fail_writes = 0;
        std::string fail_name_part{};
    };

    explicit FtpTestServer(Options options);
    // Stops the server.
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // False when the server did not come up.
    bool Running() const { return port_ != 0; }
    int Port() const { return port_; }
    const std::string& User() const { return options_.user; }
    const std::string& Password() const { return options_.password; }
    const std::filesystem::path& Folder() const { return options_.folder; }

  private:
    Options options_;
    pid_t pid_ = -1;
    int port_ = 0;
};
