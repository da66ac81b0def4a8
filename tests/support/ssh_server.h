#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// A private OpenSSH server on a free loopback port, for tests that tunnel or copy files through
// SSH: its own folder, configuration and ed25519 host key, and client keys it generates and
// authorizes. It logs in the user who runs the tests (root or not), by key only, and allows TCP
// and Unix-socket forwarding and the sftp subsystem.
//
// The folder and the keys are made at construction; Start() runs the daemon, Stop() ends it with
// every session it opened (a server that went away), and Start() again brings it back on the same
// port with the same host key (unless ReplaceHostKey() made a new one in between).
class TestSshServer {
  public:
    TestSshServer();
    ~TestSshServer();
    TestSshServer(const TestSshServer&) = delete;
    TestSshServer& operator=(const TestSshServer&) = delete;

    // True once the daemon accepts connections; its log tells why when it does not.
    bool Start();
    void Stop();
    bool IsRunning() const { return pid_ > 0; }

    std::string Host() const { return "127.0.0.1"; }
    int Port() const { return port_; }
    // The login name of the user running the tests: the account the server logs in.
    const std::string& User() const { return user_; }
    // An authorized private key without a passphrase.
    std::filesystem::path ClientKeyFile() const;
    // An authorized private key protected by Passphrase().
    std::filesystem::path PassphraseKeyFile() const;
    static std::string Passphrase() { return "venlora test passphrase"; }
    // A private key the server does not know.
    std::filesystem::path UnauthorizedKeyFile() const;

    // "SHA256:..." of the current host key, as ssh shows it.
    std::string HostKeyFingerprint() const;
    // The known_hosts line for this server: "[127.0.0.1]:<port> ssh-ed25519 <key>".
    std::string KnownHostsLine() const;
    // A new host key, used from the next Start() on (a server whose key changed).
    void ReplaceHostKey();

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path LogFile() const;
    std::string Log() const;
    // The daemon's pid and those of its sessions, while running.
    pid_t Pid() const { return pid_; }
    std::vector<pid_t> SessionPids() const;

    // Runs a program (no shell) and gives its standard output; exit_status gets its status.
    static std::string Capture(const std::vector<std::string>& argv, int* exit_status = nullptr);

  private:
    void WriteConfig() const;
    void MakeKey(const std::filesystem::path& file, const std::string& passphrase) const;

    std::filesystem::path folder_;
    std::string user_;
    int port_ = 0;
    pid_t pid_ = -1;
};
