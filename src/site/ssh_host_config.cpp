/*
 * Learns a host's SSH settings by running the installed OpenSSH programs and parsing what they
 * print, and appends accepted host keys to a known-hosts file. The settings reader picks up the
 * shared configuration file path, if one is set, on each call. Fingerprints and known-hosts lines
 * both need a raw key as base64 text, which the encoder here supplies.
 */
#include "site/ssh_host_config.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "data/program_run.h"

namespace {

// ssh -G and ssh-keygen answer at once; one that hangs is not waited for longer.
constexpr int kProgramTimeoutMs = 10000;

// Guards config_file, which may be set on one thread while a batch's thread reads it. ConfigFile
// copies it under the lock, so the caller's string is its own.
std::mutex config_mutex;
std::string config_file;

// OpenSSH takes "~" from the password database, not from $HOME; so do we.
std::string ExpandHome(const std::string& path) {
    // Only a leading "~/" is expanded; "~name/x" and absolute paths pass through. Below, substr(1)
    // drops just the "~", so the slash that joins the home folder to the rest is kept.
    if (path.rfind("~/", 0) != 0) {
        return path;
    }
    const passwd* entry = getpwuid(getuid());
    const std::string home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
    return home + path.substr(1);
}

bool Exists(const std::string& path) {
    std::error_code error;
    // The overload with an error code reports a missing or unreachable path as false instead of
    // throwing.
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

void CSshHostConfig::SetConfigFile(std::string file) {
    std::lock_guard lock(config_mutex);
    config_file = std::move(file);
}

std::string CSshHostConfig::ConfigFile() {
    std::lock_guard lock(config_mutex);
    return config_file;
}

std::optional<CSshHostConfig> CSshHostConfig::Read(const std::string& host, int port) {
    std::vector<std::string> argv = {"ssh", "-G"};
    if (const std::string file = ConfigFile(); !file.empty()) {
        argv.push_back("-F");
        argv.push_back(file);
    }
    // Without -p the port comes from the configuration; with it, ssh prints the given port back,
    // so the parsing below needs no case of its own.
    if (port != 0) {
        argv.push_back("-p");
        argv.push_back(std::to_string(port));
    }
    // "--" keeps a host that starts with "-" from being read as an option.
    argv.push_back("--");
    argv.push_back(host);
    const CProgramRun run = CProgramRun::Run(argv, kProgramTimeoutMs);
    if (run.status != 0) {
        return std::nullopt;
    }
    CSshHostConfig config;
    config.host_name = host;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        // Each line is a lower-case key, one space and the value. Cutting at the first space keeps
        // a value with further spaces whole.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "hostname") {
            config.host_name = value;
        } else if (key == "port") {
            config.port = std::atoi(value.c_str());
        } else if (key == "user") {
            config.user = value;
        } else if (key == "identityfile") {
            // ssh prints one such line per key file, and it lists its default names even when no
            // such file is there. Missing ones are dropped here, so the list may end up empty.
            const std::string file = ExpandHome(value);
            if (Exists(file)) {
                config.identity_files.push_back(file);
            }
        } else if (key == "userknownhostsfile") {
            // One line holds all the files, separated by spaces. They are kept even when missing,
            // because AddKnownHost can create the first.
            std::istringstream files(value);
            std::string file;
            while (files >> file) {
                config.known_hosts_files.push_back(ExpandHome(file));
            }
        }
    }
    // Keeps the list from ever being empty: CUploadBatch::SshLogin takes its front() without a
    // check.
    if (config.known_hosts_files.empty()) {
        config.known_hosts_files.push_back(ExpandHome("~/.ssh/known_hosts"));
    }
    return config;
}

std::string Base64(const std::string& bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t at = 0;
    // Three bytes make 24 bits, read as four 6-bit digits: "Man" gives 19, 22, 5, 46, that is
    // "TWFu". The casts to unsigned char keep bytes above 0x7F from spreading their sign over the
    // other bits.
    for (; at + 2 < bytes.size(); at += 3) {
        const unsigned value = (static_cast<unsigned char>(bytes[at]) << 16) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8) |
                               static_cast<unsigned char>(bytes[at + 2]);
        text += kDigits[(value >> 18) & 63];
        text += kDigits[(value >> 12) & 63];
        text += kDigits[(value >> 6) & 63];
        text += kDigits[value & 63];
    }
    // One or two bytes are left over, and the missing ones count as zero bits. "M" (77) gives the
    // digits 19 and 16 and two pads, "TQ=="; with two bytes the third digit is real and only one
    // pad follows.
    if (at < bytes.size()) {
        unsigned value = static_cast<unsigned char>(bytes[at]) << 16;
        if (at + 1 < bytes.size()) {
            value |= static_cast<unsigned char>(bytes[at + 1]) << 8;
        }
        text += kDigits[(value >> 18) & 63];
        text += kDigits[(value >> 12) & 63];
        text += at + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::string> SshKeyFingerprint(const std::string& key_type, const std::string& key) {
    // "-f -" makes ssh-keygen read the key from standard input, so it is passed as one line in the
    // form of a public key file.
    const CProgramRun run =
        CProgramRun::Run({"ssh-keygen", "-l", "-E", "sha256", "-f", "-"}, kProgramTimeoutMs, false,
                         {}, key_type + " " + Base64(key) + "\n");
    if (run.status != 0) {
        return std::nullopt;
    }
    const std::string& output = run.output;
    // "256 SHA256:... no comment (ED25519)"
    const std::size_t start = output.find("SHA256:");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    // The fingerprint ends at the next space, which leaves out the comment and the key type behind
    // it.
    const std::size_t end = output.find(' ', start);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool AddKnownHost(const std::string& file, const std::string& host, int port,
                  const std::string& key_type, const std::string& key) {
    std::error_code error;
    const std::filesystem::path path(file);
    if (path.has_parent_path() && !std::filesystem::exists(path.parent_path(), error)) {
        std::filesystem::create_directories(path.parent_path(), error);
        // ssh keeps this folder private to its owner. The mode is set only when the folder was
        // missing, so an existing folder's permissions are left alone.
        chmod(path.parent_path().c_str(), 0700);
    }
    // A last line without its line feed (a file edited by hand) would otherwise run into ours,
    // and neither key would be found.
    bool ends_in_line_feed = true;
    if (std::ifstream existing{file, std::ios::binary}; existing) {
        existing.seekg(0, std::ios::end);
        // An empty file has no last byte to look at, and a missing one never gets here; both leave
        // ends_in_line_feed true, so no blank line is written first.
        if (existing.tellg() > 0) {
            existing.seekg(-1, std::ios::end);
            ends_in_line_feed = existing.get() == '\n';
        }
    }
    std::ofstream out(file, std::ios::app);
    if (!out) {
        return false;
    }
    // Port 2222 gives "[host]:2222", the form in which ssh looks up a host on another port; with
    // the bare name the key would not be found.
    const std::string name = port == 22 ? host : "[" + host + "]:" + std::to_string(port);
    if (!ends_in_line_feed) {
        out << '\n';
    }
    out << name << ' ' << key_type << ' ' << Base64(key) << '\n';
    // Writes the buffered line out now, so that a full disk shows in the stream's state before
    // that becomes the result.
    out.flush();
    return static_cast<bool>(out);
}
