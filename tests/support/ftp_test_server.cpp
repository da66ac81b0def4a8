/*
 * Runs the Python FTP server as a child process for the life of the object. The constructor turns
 * the options into command-line arguments, spawns the interpreter and polls a file until the
 * child's port can be read from it. port_ stays 0 when that fails, which is what Running() tests.
 */
#include "support/ftp_test_server.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

constexpr auto kStartLimit = std::chrono::seconds(15);

}  // namespace

FtpTestServer::FtpTestServer(Options options) : options_(std::move(options)) {
    // The process id and the folder's name keep servers of different test programs from sharing
    // one port file.
    const std::filesystem::path port_file =
        options_.folder.parent_path() /
        (".ftp-port-" + std::to_string(getpid()) + "-" + options_.folder.filename().string());
    // A file left by an earlier process with the same id would be taken for this server's port.
    std::filesystem::remove(port_file);
    std::vector<std::string> args = {
        "/usr/bin/python3",       std::string(VENLORA_SOURCE_DIR) + "/tests/support/ftp_server.py",
        options_.folder.string(), options_.user,
        options_.password,        port_file.string()};
    if (!options_.certificate_file.empty()) {
        args.insert(args.end(), {"--tls", options_.certificate_file, options_.key_file});
    }
    for (const std::string& folder : options_.read_only) {
        args.insert(args.end(), {"--read-only", folder});
    }
    if (options_.throttle != 0) {
        args.insert(args.end(), {"--throttle", std::to_string(options_.throttle)});
    }
    if (options_.fail_writes != 0) {
        args.insert(args.end(), {"--fail-writes", std::to_string(options_.fail_writes),
                                 options_.fail_name_part});
    }
    // These pointers lead into the strings of args, so args must not change until the spawn is
    // done.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        return;
    }
    const auto limit = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < limit) {
        std::ifstream in(port_file);
        if (in >> port_) {
            break;
        }
        port_ = 0;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped and its id may be reused, so the destructor must not
            // signal it.
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::filesystem::remove(port_file);
}

FtpTestServer::~FtpTestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}
