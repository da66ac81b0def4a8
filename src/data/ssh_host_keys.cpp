/*
 * Runs ssh and ssh-keygen to learn which key a host offers and to put an accepted one into
 * known_hosts. Fetch makes ssh record the key in a scratch file, then asks ssh for its effective
 * settings to find where such a key belongs and whether names are hashed there; the offer it
 * returns carries what Accept needs to append the line. The scratch files have fixed names in the
 * caller's work folder, so two calls must not use one folder at the same time.
 */
#include "data/ssh_host_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "data/program_run.h"
#include "data/ssh_options.h"

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does; callers treat
// both as nothing found.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

// The "--" ends ssh's options, so the destination cannot be read as one. Port 2222 with "ann@db"
// gives -p 2222 -- ann@db; port 0 leaves -p out.
std::vector<std::string> Destination(const CSshTarget& target) {
    std::vector<std::string> args;
    if (target.port != 0) {
        args = {"-p", std::to_string(target.port)};
    }
    args.insert(args.end(), {"--", target.destination});
    return args;
}

// ssh -G: the values ssh would use for the host, one "name value" a line.
std::string EffectiveValue(const std::string& configuration, const std::string& name) {
    std::istringstream lines(configuration);
    std::string line;
    while (std::getline(lines, line)) {
        // The blank belongs to the match, so a longer setting name with the same beginning is not
        // taken for this one.
        if (line.rfind(name + " ", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

}  // namespace

std::optional<CSshHostKeyOffer> CSshHostKeys::Fetch(const CSshTarget& target,
                                                    const std::filesystem::path& work,
                                                    unsigned timeout_seconds) {
    const std::filesystem::path offered = work / "offered_host_key";
    std::error_code error;
    // A key left by an earlier fetch would otherwise be read back below as the one offered now.
    std::filesystem::remove(offered, error);
    // The options given first win over the operator's configuration.
    std::vector<std::string> argv{"ssh", "-N"};
    // accept-new lets ssh write an unknown key without asking, and the empty global file keeps a
    // key known system-wide from making that write needless. Names stay unhashed, so the line can
    // be shown and fingerprinted.
    for (const std::string& option : {
             "UserKnownHostsFile=" + CSshOptions::FileValue(offered),
             std::string("GlobalKnownHostsFile=/dev/null"),
             std::string("StrictHostKeyChecking=accept-new"),
             std::string("HashKnownHosts=no"),
             std::string("UpdateHostKeys=no"),
             std::string("BatchMode=yes"),
             // No way to log in: only the key exchange happens.
             std::string("PubkeyAuthentication=no"),
             std::string("PasswordAuthentication=no"),
             std::string("KbdInteractiveAuthentication=no"),
             std::string("GSSAPIAuthentication=no"),
             std::string("HostbasedAuthentication=no"),
             std::string("IdentityAgent=none"),
             std::string("ControlMaster=no"),
             std::string("ControlPath=none"),
             "ConnectTimeout=" + std::to_string(timeout_seconds),
         }) {
        argv.insert(argv.end(), {"-o", option});
    }
    // These may name a UserKnownHostsFile too; coming later, it loses to the scratch file named
    // above.
    const std::vector<std::string> common = CSshOptions::Common();
    argv.insert(argv.end(), common.begin(), common.end());
    const std::vector<std::string> destination = Destination(target);
    argv.insert(argv.end(), destination.begin(), destination.end());
    // The login is bound to fail, so the result is dropped and the scratch file alone tells
    // whether a key came. The limit leaves ssh 5 seconds beyond its own timeout: 10 gives 15000.
    CProgramRun::Run(argv, static_cast<int>(timeout_seconds + 5) * 1000, true);

    CSshHostKeyOffer offer;
    offer.line = FirstLine(ReadAll(offered));
    if (offer.line.empty()) {
        return std::nullopt;
    }
    offer.fingerprint = Fingerprint(offer.line, work);

    // The same common options and destination are passed, so that the host's own configuration
    // blocks apply, but none of the overrides above, which would hide the operator's known_hosts.
    std::vector<std::string> query{"ssh", "-G"};
    query.insert(query.end(), common.begin(), common.end());
    query.insert(query.end(), destination.begin(), destination.end());
    const std::string effective = CProgramRun::Run(query, 10000).output;
    // ssh -G prints its file names unquoted, one blank between them: a name of our own is taken
    // as we gave it, not read back from there.
    offer.known_hosts = CSshOptions::OwnKnownHosts();
    if (offer.known_hosts.empty()) {
        // ssh may list several files; the first is used. "~/.ssh/known_hosts ~/.ssh/known_hosts2"
        // is cut at the blank, and its "~/" is replaced by Home().
        std::string files = EffectiveValue(effective, "userknownhostsfile");
        files = files.substr(0, files.find(' '));
        if (files.rfind("~/", 0) == 0) {
            files = (CSshOptions::Home() / files.substr(2)).string();
        }
        offer.known_hosts = files.empty() ? CSshOptions::Home() / ".ssh" / "known_hosts"
                                          : std::filesystem::path(files);
    }
    offer.hash = EffectiveValue(effective, "hashknownhosts") == "yes";
    return offer;
}

bool CSshHostKeys::Accept(const CSshHostKeyOffer& offer, const std::filesystem::path& work) {
    std::string line = offer.line;
    // ssh-keygen hashes a scratch copy holding just this line, so the operator's file is not
    // rewritten. If it fails, the line is stored with its name readable.
    if (offer.hash) {
        const std::filesystem::path file = work / "accepted_host_key";
        std::ofstream(file, std::ios::trunc) << line << '\n';
        if (CProgramRun::Run({"ssh-keygen", "-q", "-H", "-f", file.string()}, 10000).status == 0) {
            line = FirstLine(ReadAll(file));
        }
        std::error_code error;
        std::filesystem::remove(file, error);
        // ssh-keygen -H keeps the unhashed original beside the file under this name.
        std::filesystem::remove(file.string() + ".old", error);
    }
    std::error_code error;
    const std::filesystem::path folder = offer.known_hosts.parent_path();
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        // A newly made folder gets its mode from the umask, so it is narrowed to the owner; a
        // folder that was there keeps its mode.
        chmod(folder.c_str(), S_IRWXU);
    }
    const int fd = open(offer.known_hosts.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                        S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return false;
    }
    const std::string existing = ReadAll(offer.known_hosts);
    // Without this, a last line lacking its newline would run together with the new key and spoil
    // both.
    if (!existing.empty() && existing.back() != '\n') {
        line.insert(line.begin(), '\n');
    }
    line += '\n';
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // close comes first in the condition so that the descriptor is released even after a failed or
    // short write.
    return close(fd) == 0 && written;
}

std::string CSshHostKeys::Fingerprint(const std::string& line, const std::filesystem::path& work) {
    const std::filesystem::path file = work / "fingerprinted_key";
    std::ofstream(file, std::ios::trunc) << line << '\n';
    // "256 SHA256:... host (ED25519)"
    std::istringstream output(
        CProgramRun::Run({"ssh-keygen", "-l", "-E", "sha256", "-f", file.string()}, 10000).output);
    std::error_code error;
    std::filesystem::remove(file, error);
    std::string bits;
    std::string fingerprint;
    output >> bits >> fingerprint;
    // When ssh-keygen could not read the line, the second word is no fingerprint and the result is
    // empty.
    return fingerprint.rfind("SHA256:", 0) == 0 ? fingerprint : std::string();
}

std::string CSshHostKeys::FingerprintAt(const std::string& place,
                                        const std::filesystem::path& work) {
    const std::size_t colon = place.rfind(':');
    int number = 0;
    if (colon == std::string::npos ||
        std::from_chars(place.data() + colon + 1, place.data() + place.size(), number).ec !=
            std::errc() ||
        number < 1) {
        return {};
    }
    std::istringstream lines(ReadAll(place.substr(0, colon)));
    std::string line;
    int read = 0;
    while (read < number && std::getline(lines, line)) {
        ++read;
    }
    // Lines count from 1; a file with fewer lines than asked for ends the loop early and gives an
    // empty result.
    return read == number && !line.empty() ? Fingerprint(line, work) : std::string();
}
