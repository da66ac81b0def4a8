/*
 * Runs a private sshd as a child process out of a temporary folder that holds its keys,
 * configuration and log. The constructor makes the folder, picks the port and generates the keys
 * through ssh-keygen; Start() writes the configuration, forks the daemon and polls the port until
 * it answers. Stop() finds the daemon's descendants through /proc, kills them with it and waits
 * for the port to fall silent. pid_ ties these together: it is positive while a daemon is held and
 * -1 otherwise, so Start() and Stop() can both be repeated.
 */
#include "support/ssh_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// An absolute path, because sshd refuses to start without one: it executes itself again for its
// connections.
constexpr const char* kSshd = "/usr/sbin/sshd";

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
// socket is closed so that sshd can bind the port itself. Gives 0 on failure.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}

// Probes with a full TCP connection and drops it at once. Start() waits for this to turn true,
// Stop() for it to turn false.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// Parent of every process, from /proc.
std::map<pid_t, pid_t> ParentsOfAll() {
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = ReadAll(entry.path() / "stat");
        // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
        const std::size_t close_paren = stat.rfind(')');
        // A process that ended after the folder was listed leaves nothing to read, so there is no
        // parenthesis to find.
        if (close_paren == std::string::npos) {
            continue;
        }
        // From "42 (a) b) S 7 ..." the last parenthesis leaves " S 7 ...", which gives state S and
        // parent 7.
        std::istringstream rest(stat.substr(close_paren + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[static_cast<pid_t>(std::stoi(name))] = parent;
    }
    return parents;
}

}  // namespace

TestSshServer::TestSshServer() {
    std::string pattern = (std::filesystem::temp_directory_path() / "venlora-sshd-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the folder's real name is in pattern only after this
    // call.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make the SSH server's folder");
    }
    folder_ = pattern;
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr) {
        user_ = entry->pw_name;
    }
    // Chosen once and kept for the object's life, so that a restart comes back on the same port.
    port_ = FreeLoopbackPort();
    MakeKey(folder_ / "host_ed25519", "");
    MakeKey(ClientKeyFile(), "");
    MakeKey(PassphraseKeyFile(), Passphrase());
    MakeKey(UnauthorizedKeyFile(), "");
    std::ofstream authorized(folder_ / "authorized_keys");
    // Each .pub file is one line with its line end, so joining them gives one authorized key a
    // line. The stranger key is left out on purpose: the server has to reject it.
    authorized << ReadAll(ClientKeyFile().string() + ".pub")
               << ReadAll(PassphraseKeyFile().string() + ".pub");
}

TestSshServer::~TestSshServer() {
    // The daemon goes first, since it still writes its log into the folder. The error code keeps a
    // failed removal from throwing out of the destructor.
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::filesystem::path TestSshServer::ClientKeyFile() const {
    return folder_ / "client_key";
}

std::filesystem::path TestSshServer::PassphraseKeyFile() const {
    return folder_ / "client_key_passphrase";
}

std::filesystem::path TestSshServer::UnauthorizedKeyFile() const {
    return folder_ / "stranger_key";
}

std::filesystem::path TestSshServer::LogFile() const {
    return folder_ / "sshd.log";
}

std::string TestSshServer::Log() const {
    return ReadAll(LogFile());
}

void TestSshServer::MakeKey(const std::filesystem::path& file,
                            const std::string& passphrase) const {
    // ssh-keygen asks before it overwrites a key, and Capture() gives it /dev/null as input, so
    // the old pair has to be gone first.
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".pub");
    // Starts as a failure because Capture() leaves it untouched when it cannot make a pipe.
    int status = -1;
    Capture({"ssh-keygen", "-q", "-t", "ed25519", "-N", passphrase, "-C", "venlora-test", "-f",
             file.string()},
            &status);
    if (status != 0) {
        throw std::runtime_error("ssh-keygen failed for " + file.string());
    }
    // ssh refuses a private key that other users can read.
    chmod(file.c_str(), S_IRUSR | S_IWUSR);
}

void TestSshServer::ReplaceHostKey() {
    MakeKey(folder_ / "host_ed25519", "");
}

// Reads the public key file, not the daemon, so after ReplaceHostKey() it gives the new key's
// fingerprint even before a restart.
std::string TestSshServer::HostKeyFingerprint() const {
    // "256 SHA256:... comment (ED25519)"
    std::istringstream line(Capture(
        {"ssh-keygen", "-l", "-E", "sha256", "-f", (folder_ / "host_ed25519.pub").string()}));
    std::string bits;
    std::string fingerprint;
    line >> bits >> fingerprint;
    return fingerprint;
}

std::string TestSshServer::KnownHostsLine() const {
    std::istringstream key(ReadAll(folder_ / "host_ed25519.pub"));
    std::string type;
    std::string blob;
    key >> type >> blob;
    // The brackets are the known_hosts form for a port other than 22. The key's trailing comment
    // is dropped.
    return "[" + Host() + "]:" + std::to_string(port_) + " " + type + " " + blob;
}

// Written afresh at each Start(). StrictModes is off because sshd would otherwise reject an
// authorized_keys file that lies below a folder others can write to, as the system's temporary
// folder usually is.
void TestSshServer::WriteConfig() const {
    std::ofstream config(folder_ / "sshd_config");
    config << "Port " << port_ << "\n"
           << "ListenAddress " << Host() << "\n"
           << "HostKey " << (folder_ / "host_ed25519").string() << "\n"
           << "PidFile " << (folder_ / "sshd.pid").string() << "\n"
           << "AuthorizedKeysFile " << (folder_ / "authorized_keys").string() << "\n"
           << "UsePAM no\n"
           << "StrictModes no\n"
           << "PubkeyAuthentication yes\n"
           << "PasswordAuthentication no\n"
           << "KbdInteractiveAuthentication no\n"
           << "PermitRootLogin prohibit-password\n"
           << "AllowTcpForwarding yes\n"
           << "AllowStreamLocalForwarding yes\n"
           << "StreamLocalBindUnlink yes\n"
           << "AllowAgentForwarding no\n"
           << "X11Forwarding no\n"
           << "PrintMotd no\n"
           << "UseDNS no\n"
           << "MaxStartups 100\n"
           << "MaxAuthTries 10\n"
           << "LogLevel VERBOSE\n"
           << "Subsystem sftp internal-sftp\n";
}

bool TestSshServer::Start() {
    if (pid_ > 0) {
        return true;
    }
    if (geteuid() == 0) {
        // The privilege-separation folder that a root daemon insists on.
        std::error_code ignored;
        std::filesystem::create_directories("/run/sshd", ignored);
        chmod("/run/sshd", 0755);
    }
    WriteConfig();
    const std::string config = (folder_ / "sshd_config").string();
    const std::string log = LogFile().string();
    // Taken before the fork so that the child can tell whether its parent is still the same.
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // A test that dies takes its daemon with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl. If it died before, the
        // child already has another parent and must end by itself.
        if (getppid() != parent) {
            _exit(127);
        }
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        // With -D sshd stays in the foreground, so the forked pid remains the daemon's own and can
        // be waited for and killed. -E sends its log to the file that Log() reads.
        execl(kSshd, kSshd, "-D", "-f", config.c_str(), "-E", log.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the test program's exit handlers and buffered
        // output, which belong to the parent.
        _exit(127);
    }
    pid_ = child;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // An early exit, for instance over a bad configuration, ends the wait at once instead of
        // after 15 seconds.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (Accepts(port_)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The daemon is alive but does not answer; stopping it also resets pid_, so a later Start()
    // tries anew.
    Stop();
    return false;
}

// Walks the process tree down from the daemon over one snapshot of /proc. With daemon 10, its
// child 11 and 11's child 12 the result is 11 and 12; the daemon itself is not included.
std::vector<pid_t> TestSshServer::SessionPids() const {
    std::vector<pid_t> found;
    if (pid_ <= 0) {
        return found;
    }
    const std::map<pid_t, pid_t> parents = ParentsOfAll();
    std::vector<pid_t> frontier{pid_};
    while (!frontier.empty()) {
        const pid_t parent = frontier.back();
        frontier.pop_back();
        for (const auto& [pid, its_parent] : parents) {
            if (its_parent == parent) {
                found.push_back(pid);
                frontier.push_back(pid);
            }
        }
    }
    return found;
}

void TestSshServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    // Sessions live on after their daemon ends: a server that went away takes them along.
    const std::vector<pid_t> sessions = SessionPids();
    // The sessions had to be collected before this: once the daemon is dead its children get
    // another parent, and the walk from pid_ would miss them.
    kill(pid_, SIGKILL);
    for (const pid_t session : sessions) {
        kill(session, SIGKILL);
    }
    // Reaps the daemon, which would otherwise stay a zombie of the test program.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // The port is free again once nothing listens on it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Accepts(port_) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The child's standard error is not captured but goes where the test's own goes.
std::string TestSshServer::Capture(const std::vector<std::string>& argv, int* exit_status) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) {
        return {};
    }
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(pipe_ends[1], 1);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or read would never report the end of the
    // output.
    close(pipe_ends[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    // Drains the pipe before waiting for the child: one that writes more than the pipe holds would
    // block, and waiting first would hang both. A read interrupted by a signal is retried.
    while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(pipe_ends[0]);
    int status = -1;
    if (child > 0) {
        waitpid(child, &status, 0);
    }
    // A program that exits with 3 gives 3, and one that could not be executed gives 127. A failed
    // fork or a death by signal gives -1.
    if (exit_status != nullptr) {
        *exit_status = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return output;
}
