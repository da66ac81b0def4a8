/*
 * Keeps one ssh process per target that forwards a local Unix socket to the database. For hands
 * out the shared tunnel, Ensure starts ssh or reuses the running one and waits for its socket, and
 * Failure or Explain tell what went wrong from ssh's log. Ensure holds lock_ for its whole wait,
 * so stops_ is raised without that lock to interrupt it, and claims_ has a lock of its own. Where
 * locks nest, lock_ is taken first, then claims_lock_ or the registry's lock; the reverse order
 * could deadlock.
 */
#include "data/ssh_tunnel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "data/ssh_options.h"
#include "data/tunnel_folders.h"
#include "data/tunnel_process.h"

namespace {

// The list shares ownership of its tunnels, so a tunnel outlives its users until StopAll empties
// the list.
struct Registry {
    std::mutex lock;
    std::vector<std::shared_ptr<CSshTunnel>> tunnels;
    std::string ask_pass;
};

Registry& Held() {
    static Registry registry;
    return registry;
}

// The user's runtime folder when it is private to the user (and short enough for a socket path,
// and free of the "${" that ssh would expand in -L), else /tmp: the tunnel's own folder inside is
// made 0700 either way.
std::filesystem::path RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime != nullptr && *runtime == '/' && std::string_view(runtime).size() < 64 &&
        std::string_view(runtime).find("${") == std::string_view::npos &&
        stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) == 0) {
        return runtime;
    }
    return "/tmp";
}

// lstat does not follow links, so a symbolic link to a socket does not count as one.
bool IsSocket(const std::filesystem::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string ReadFrom(const std::filesystem::path& file, std::size_t offset) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

CSshTunnel::CSshTunnel(CSshTarget target) : target_(std::move(target)) {}

CSshTunnel::~CSshTunnel() {
    // The process is let go before the folder is deleted, because its socket and log lie inside.
    process_.reset();
    if (!folder_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
}

// Search and insertion happen under one lock, so two threads asking for the same target get the
// same tunnel. Equality covers the shown text too: "db" and "[db]" lead to separate tunnels.
std::shared_ptr<CSshTunnel> CSshTunnel::For(const CSshTarget& target) {
    Registry& registry = Held();
    const std::lock_guard<std::mutex> guard(registry.lock);
    for (const auto& tunnel : registry.tunnels) {
        if (tunnel->Target() == target) {
            return tunnel;
        }
    }
    registry.tunnels.push_back(std::make_shared<CSshTunnel>(target));
    return registry.tunnels.back();
}

void CSshTunnel::StopAll() {
    std::vector<std::shared_ptr<CSshTunnel>> tunnels;
    {
        Registry& registry = Held();
        const std::lock_guard<std::mutex> guard(registry.lock);
        // The list is taken out under the lock and the tunnels are stopped after its release. Stop
        // waits for a tunnel's lock_, whose holder may itself be in Ensure waiting for the
        // registry.
        tunnels.swap(registry.tunnels);
    }
    for (const auto& tunnel : tunnels) {
        tunnel->Stop();
    }
}

void CSshTunnel::SetAskPassProgram(std::string program) {
    Registry& registry = Held();
    const std::lock_guard<std::mutex> guard(registry.lock);
    // Ensure reads this at each start of ssh, so a change does not affect an ssh already running.
    registry.ask_pass = std::move(program);
}

bool CSshTunnel::MakeFolder() {
    std::error_code error;
    // The folder is kept from one ssh to the next; if it has disappeared meanwhile, a new one is
    // made.
    if (!folder_.empty() && std::filesystem::is_directory(folder_, error)) {
        return true;
    }
    // What consoles ended by a signal left behind goes first.
    CTunnelFolders::RemoveAbandoned(RuntimeFolder());
    // mkdtemp writes the chosen name into the string itself, so afterwards the pattern is the real
    // path.
    std::string pattern = CTunnelFolders::NewFolderPattern(RuntimeFolder());
    if (mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    folder_ = pattern;
    return true;
}

// Returns what was added since the last call. After 120 bytes were read and 50 more written, the
// next call starts at 120 and returns those 50.
std::string CSshTunnel::NewLog() {
    const std::string text = ReadFrom(folder_ / "ssh.log", log_read_);
    log_read_ += text.size();
    return text;
}

CSshFailure CSshTunnel::FailureFromLog(const std::string& log) {
    CSshFailure failure = CSshFailure::FromSshLog(log);
    failure.host = target_.shown;
    failure.database = target_.ForwardTarget();
    // ssh names the place of the recorded key but not its fingerprint, so that is computed from
    // the line there, with folder_ for the scratch file.
    if (failure.cause == CSshFailure::Cause::kHostKeyChanged && !failure.known_key_place.empty()) {
        failure.known_fingerprint = CSshHostKeys::FingerprintAt(failure.known_key_place, folder_);
    }
    return failure;
}

std::optional<std::string> CSshTunnel::Ensure(unsigned timeout_seconds, bool only_when_claimed) {
    // Read before waiting for the lock, so that a Stop arriving while another call holds it is
    // noticed here too.
    const unsigned stops = stops_.load();
    const std::lock_guard<std::mutex> guard(lock_);
    if (process_ && process_->IsRunning() && IsSocket(folder_ / "db")) {
        return (folder_ / "db").string();
    }
    // Without a claim no new ssh is started, though a running one was still returned above. The
    // cause stays kNone, which tells this case from a failure.
    if (only_when_claimed) {
        const std::lock_guard<std::mutex> claims(claims_lock_);
        if (claims_ == 0) {
            failure_ = CSshFailure{};
            return std::nullopt;
        }
    }
    // Gone, or never started: a new ssh.
    process_.reset();
    failure_ = CSshFailure{};
    failure_.host = target_.shown;
    failure_.database = target_.ForwardTarget();
    if (!MakeFolder()) {
        failure_.cause = CSshFailure::Cause::kOther;
        failure_.text = "no private folder for the tunnel's socket could be made";
        return std::nullopt;
    }
    const std::filesystem::path socket = folder_ / "db";
    const std::filesystem::path log = folder_ / "ssh.log";
    std::error_code error;
    // A socket left by the last ssh would make the loop below report the new one ready at once;
    // the log starts afresh, and log_read_ with it.
    std::filesystem::remove(socket, error);
    std::filesystem::remove(log, error);
    log_read_ = 0;

    std::string ask_pass;
    {
        Registry& registry = Held();
        const std::lock_guard<std::mutex> registry_guard(registry.lock);
        // Copied, so that the registry is not locked during the long wait below.
        ask_pass = registry.ask_pass;
    }
    // The options given first win over the operator's configuration.
    CTunnelProcess::Launch launch;
    launch.argv = {"ssh", "-N", "-T"};
    // An unknown host key ends ssh here; accepting one goes through OfferedHostKey and
    // AcceptHostKey. A server that stops answering is given up after about 3 × 15 = 45 seconds,
    // and the mask 0177 leaves the socket readable and writable by its owner alone (0600).
    for (const std::string& option : {
             std::string("ExitOnForwardFailure=yes"),
             std::string("StrictHostKeyChecking=yes"),
             std::string(ask_pass.empty() ? "BatchMode=yes" : "BatchMode=no"),
             "ConnectTimeout=" + std::to_string(timeout_seconds),
             std::string("ServerAliveInterval=15"),
             std::string("ServerAliveCountMax=3"),
             std::string("StreamLocalBindUnlink=yes"),
             std::string("StreamLocalBindMask=0177"),
             // A shared master connection would outlive the console.
             std::string("ControlMaster=no"),
             std::string("ControlPath=none"),
             std::string("PermitLocalCommand=no"),
             // INFO: the refused channels that tell a refused forwarding are logged there.
             std::string("LogLevel=INFO"),
         }) {
        launch.argv.insert(launch.argv.end(), {"-o", option});
    }
    const std::vector<std::string> common = CSshOptions::Common();
    launch.argv.insert(launch.argv.end(), common.begin(), common.end());
    if (target_.port != 0) {
        launch.argv.insert(launch.argv.end(), {"-p", std::to_string(target_.port)});
    }
    launch.argv.insert(launch.argv.end(),
                       {"-L", target_.ForwardArgument(socket.string()), "--", target_.destination});
    // Where the asking console notes the keys whose kept passphrase this ssh was given (a key
    // asked for again was given a wrong one): each ssh starts with none given.
    const std::filesystem::path given = folder_ / "askpass-given";
    std::error_code ignored;
    std::filesystem::remove(given, ignored);
    // With "force" ssh asks through the program even when it has a terminal; without a program,
    // BatchMode above keeps it from asking at all.
    if (!ask_pass.empty()) {
        launch.environment = {"SSH_ASKPASS=" + ask_pass, "SSH_ASKPASS_REQUIRE=force",
                              "VENLORA_ASKPASS=1", "VENLORA_ASKPASS_GIVEN=" + given.string()};
    }
    launch.error_log = log;
    launch.remove_at_end = {socket, log, given};
    launch.folder_removed_at_end = folder_;
    process_ = CTunnelProcess::Start(launch);
    if (!process_) {
        failure_.cause = CSshFailure::Cause::kNoSsh;
        return std::nullopt;
    }

    // A passphrase typed into a dialog may take the operator a while.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(ask_pass.empty() ? timeout_seconds + 5 : 300);
    // Looks every 20 ms, at the socket first, so that a tunnel that came up is returned even at
    // the deadline. A timeout of 10 allows 15 seconds, or 300 when ssh may ask the operator.
    while (true) {
        if (IsSocket(socket)) {
            // ssh listens right after it binds the socket.
            Sleep(20);
            return socket.string();
        }
        if (stops_.load() != stops) {
            // Stopped while it waited: the tunnel is not wanted any more.
            process_.reset();
            failure_.cause = CSshFailure::Cause::kOther;
            failure_.text = "the tunnel was ended before ssh had set it up";
            return std::nullopt;
        }
        if (!process_->IsRunning()) {
            // The log is read before the process is let go, since it is among the files listed for
            // removal at its end.
            failure_ = FailureFromLog(NewLog());
            if (failure_.cause == CSshFailure::Cause::kNone) {
                failure_.cause = CSshFailure::Cause::kOther;
            }
            process_.reset();
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            failure_ = FailureFromLog(NewLog());
            // A cause the log names clearly is kept; silence or unclear words by the deadline
            // count as a host that did not answer.
            if (failure_.cause == CSshFailure::Cause::kNone ||
                failure_.cause == CSshFailure::Cause::kOther) {
                failure_.cause = CSshFailure::Cause::kUnreachable;
            }
            process_.reset();
            return std::nullopt;
        }
        Sleep(20);
    }
}

CSshFailure CSshTunnel::Failure() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return failure_;
}

// Meant for a connection that failed although the tunnel was up. It looks up to 15 times, 20 ms
// apart, about 300 ms in all; if nothing turns up, the result has cause kNone and failure_ stays
// as it was.
CSshFailure CSshTunnel::Explain() {
    const std::lock_guard<std::mutex> guard(lock_);
    std::string log;
    // ssh writes its line about the refused channel as it closes the connection: a moment.
    for (int i = 0; i < 15; ++i) {
        // Collected over the rounds, because NewLog gives each part once and a line may arrive in
        // pieces.
        log += NewLog();
        CSshFailure failure = FailureFromLog(log);
        using enum CSshFailure::Cause;
        if (failure.cause == kForwardRefused || failure.cause == kDatabaseRefused) {
            failure_ = failure;
            return failure;
        }
        if (process_ && !process_->IsRunning()) {
            // Once ssh has ended, the log is read from its start: the reason may stand in a part
            // that an earlier call already took.
            failure_ = FailureFromLog(ReadFrom(folder_ / "ssh.log", 0));
            process_.reset();
            return failure_;
        }
        Sleep(20);
    }
    return CSshFailure{};
}

void CSshTunnel::Stop() {
    // Raised before the lock is asked for: an Ensure that is waiting holds the lock, sees the new
    // count within one round and gives up. Locking first could mean waiting out its deadline.
    stops_.fetch_add(1);
    const std::lock_guard<std::mutex> guard(lock_);
    process_.reset();
}

// Does not take lock_, so a claim can be made while an Ensure is still waiting for ssh.
void CSshTunnel::Claim() {
    const std::lock_guard<std::mutex> claims(claims_lock_);
    ++claims_;
}

void CSshTunnel::Unclaim() {
    const std::lock_guard<std::mutex> claims(claims_lock_);
    // An Unclaim without a matching Claim leaves the count at 0, so it cannot cancel a later
    // claim.
    claims_ = std::max(claims_ - 1, 0);
}

void CSshTunnel::StopUnlessClaimed() {
    {
        const std::lock_guard<std::mutex> claims(claims_lock_);
        if (claims_ != 0) {
            return;
        }
        // Raised under the claims lock, so no claim can come between the check and the signal. The
        // lock is then released before lock_ is awaited, as Ensure takes the two in the opposite
        // order.
        stops_.fetch_add(1);
    }
    const std::lock_guard<std::mutex> guard(lock_);
    // A claim that came while an Ensure held the tunnel wants it.
    const std::lock_guard<std::mutex> claims(claims_lock_);
    if (claims_ == 0) {
        process_.reset();
    }
}

std::optional<CSshHostKeyOffer> CSshTunnel::OfferedHostKey(unsigned timeout_seconds) {
    // Keeps Ensure and other key calls out meanwhile, as they share the folder and its fixed
    // scratch names.
    const std::lock_guard<std::mutex> guard(lock_);
    if (!MakeFolder()) {
        return std::nullopt;
    }
    return CSshHostKeys::Fetch(target_, folder_, timeout_seconds);
}

bool CSshTunnel::AcceptHostKey(const CSshHostKeyOffer& offer) {
    const std::lock_guard<std::mutex> guard(lock_);
    return MakeFolder() && CSshHostKeys::Accept(offer, folder_);
}

// Gives -1 when no process is held; the call waits while an Ensure is under way.
pid_t CSshTunnel::SshPid() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return process_ ? process_->ProgramPid() : -1;
}

pid_t CSshTunnel::GuardPid() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return process_ ? process_->GuardPid() : -1;
}
