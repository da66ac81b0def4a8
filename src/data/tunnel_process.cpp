/*
 * Runs a program under a forked guard process. Start prepares all strings and descriptors, forks
 * the guard and reads the program's pid back through a pipe. RunGuard forks again, executes the
 * program in the child, and waits for either the program's end or the closing of the lifeline
 * pipe. The destructor closes the lifeline and reaps the guard, while IsRunning polls without
 * blocking. The program is the guard's child, not the console's, so its exit status reaches the
 * console only as the guard's own.
 */
#include "data/tunnel_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data/process_state.h"

extern char** environ;

namespace {

std::string FindOnPath(const std::string& program) {
    // A name with a slash is not checked here; if it cannot be executed, that shows later as exit
    // status 127.
    if (program.find('/') != std::string::npos) {
        return program;
    }
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = rest.find(':');
        // An empty entry of PATH means the working folder. (Built from views: GCC 12 at -O2 warns
        // falsely, -Wrestrict, of a literal assigned to a string here.)
        const std::string_view folder = rest.substr(0, colon);
        std::string candidate(folder.empty() ? std::string_view(".") : folder);
        candidate += '/';
        candidate += program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return {};
        }
        rest.remove_prefix(colon + 1);
    }
}

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const std::string& added : extra) {
            // The comparison takes in the "=", so an added "PATH=x" replaces "PATH=y" but leaves
            // "PATHEXT=z" alone.
            replaced = replaced || added.compare(0, name.size() + 1, std::string(name) + "=") == 0;
        }
        if (!replaced) {
            merged.emplace_back(text);
        }
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged while they are
// used. The closing null marks the end for execve.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Must be given less than 1000, because the whole time goes into the nanoseconds field, which has
// to stay below one second.
void Pause(long milliseconds) {
    timespec wait{0, milliseconds * 1000000L};
    nanosleep(&wait, nullptr);
}

// A process that exists and has not ended (a zombie has ended).
bool ProgramAlive(pid_t pid) {
    const char state = ProcessStateLetter(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

int StatusCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// Does nothing, but has to be installed: under its default action SIGCHLD is discarded and would
// not interrupt ppoll.
void WakeOnly(int) {}

// The guard, in the forked child: system calls only (the console may have other threads, whose
// locks a fork copies held). Descriptors: 0 and 1 /dev/null, 2 the error log, 3 the lifeline,
// 4 where the program's pid is told.
[[noreturn]] void RunGuard(const char* program, char** argv, char** envp,
                           const std::vector<const char*>& remove, const char* folder) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t child_ended;
    sigemptyset(&child_ended);
    sigaddset(&child_ended, SIGCHLD);
    // Blocked before the fork, so that a program ending between the waitpid check and the next
    // ppoll leaves the signal pending instead of lost.
    sigprocmask(SIG_SETMASK, &child_ended, nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &default_action, nullptr);
    sigaction(SIGPIPE, &default_action, nullptr);
    struct sigaction wake {};
    wake.sa_handler = WakeOnly;
    sigaction(SIGCHLD, &wake, nullptr);
    const pid_t guard = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // The program ends with its guard, however the guard ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the guard died before prctl took effect, no signal will come. The parent has changed
        // by then, so the child quits by itself.
        if (getppid() != guard) {
            _exit(127);
        }
        // dup2 made these descriptors without close-on-exec, so execve would pass them on to the
        // program.
        close(3);
        close(4);
        // The signal mask survives execve; without this the program would start with SIGCHLD
        // blocked.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program, argv, envp);
        _exit(127);
    }
    (void)!write(4, &child, sizeof child);
    close(4);
    if (child < 0) {
        _exit(127);
    }
    while (true) {
        pollfd lifeline{3, POLLIN, 0};
        // SIGCHLD is let through only while waiting, so the program's end wakes the wait at once.
        const int ready = ppoll(&lifeline, 1, nullptr, &none);
        int status = 0;
        // A program that ended by itself passes its status on as the guard's exit code. The files
        // and the folder are left in place on this path.
        if (waitpid(child, &status, WNOHANG) == child) {
            _exit(StatusCode(status));
        }
        char byte = 0;
        // Zero from read means the last write end is closed. After an interrupted ppoll ready is
        // -1, and read is skipped because it would block.
        if (ready > 0 && read(3, &byte, 1) <= 0) {
            break;
        }
    }
    // The console is gone, or ended the tunnel.
    kill(child, SIGTERM);
    int status = 0;
    bool ended = false;
    // 100 tries, 20 ms apart, give the program about two seconds to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) {
            Pause(20);
        }
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    for (const char* file : remove) {
        unlink(file);
    }
    if (folder != nullptr) {
        // rmdir removes only an empty folder, so the files have to go first.
        rmdir(folder);
    }
    _exit(0);
}

}  // namespace

std::unique_ptr<CTunnelProcess> CTunnelProcess::Start(const Launch& launch) {
    if (launch.argv.empty()) {
        return nullptr;
    }
    const std::string program = FindOnPath(launch.argv.front());
    if (program.empty()) {
        return nullptr;
    }
    // Everything the guard needs is made before the fork.
    std::vector<std::string> argv = launch.argv;
    std::vector<char*> argv_pointers = Pointers(argv);
    std::vector<std::string> environment = MergedEnvironment(launch.environment);
    std::vector<char*> environment_pointers = Pointers(environment);
    std::vector<std::string> remove_texts;
    for (const auto& file : launch.remove_at_end) {
        remove_texts.push_back(file.string());
    }
    std::vector<const char*> remove;
    // A separate loop, because remove_texts may move its strings while it grows and would leave
    // earlier pointers dangling.
    for (const std::string& file : remove_texts) {
        remove.push_back(file.c_str());
    }
    const std::string folder = launch.folder_removed_at_end.string();

    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const int log = open(launch.error_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    int lifeline[2] = {-1, -1};
    int told[2] = {-1, -1};
    // The first failure stops the chain; descriptors not made stay -1, and the closing loops below
    // skip them.
    const bool ready =
        null >= 0 && log >= 0 && pipe2(lifeline, O_CLOEXEC) == 0 && pipe2(told, O_CLOEXEC) == 0;
    pid_t guard = -1;
    if (ready) {
        guard = fork();
        if (guard == 0) {
            // Out of the way of the numbers the guard uses, then into them.
            const int lifeline_read = fcntl(lifeline[0], F_DUPFD, 10);
            const int told_write = fcntl(told[1], F_DUPFD, 10);
            const int null_copy = fcntl(null, F_DUPFD, 10);
            const int log_copy = fcntl(log, F_DUPFD, 10);
            dup2(null_copy, 0);
            dup2(null_copy, 1);
            dup2(log_copy, 2);
            dup2(lifeline_read, 3);
            dup2(told_write, 4);
            // Also closes the guard's inherited copy of the lifeline's write end. With that open,
            // the guard would never see the console go away.
            syscall(SYS_close_range, 5U, ~0U, 0U);
            RunGuard(program.c_str(), argv_pointers.data(), environment_pointers.data(), remove,
                     folder.empty() ? nullptr : folder.c_str());
        }
    }
    // The console has to drop its copy of told[1], or the read below would hang if the guard died
    // before writing the pid.
    for (const int fd : {null, log, lifeline[0], told[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (guard <= 0) {
        for (const int fd : {lifeline[1], told[0]}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return nullptr;
    }
    std::unique_ptr<CTunnelProcess> process(new CTunnelProcess);
    process->guard_ = guard;
    process->lifeline_ = lifeline[1];
    process->running_ = true;
    pid_t program_pid = -1;
    ssize_t got = 0;
    do {
        got = read(told[0], &program_pid, sizeof program_pid);
    } while (got < 0 && errno == EINTR);
    close(told[0]);
    // A guard that died early gives an end of file here, and the pid stays -1.
    process->program_ = got == sizeof program_pid ? program_pid : -1;
    return process;
}

CTunnelProcess::~CTunnelProcess() {
    // Must come before the wait: the closed pipe is what makes a waiting guard end the program.
    // The wait can then last about two seconds if the program ignores SIGTERM.
    if (lifeline_ >= 0) {
        close(lifeline_);
    }
    if (guard_ > 0) {
        int status = 0;
        while (waitpid(guard_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool CTunnelProcess::IsRunning() {
    if (!running_) {
        return false;
    }
    int status = 0;
    const pid_t ended = waitpid(guard_, &status, WNOHANG);
    // ECHILD means that the guard was already reaped elsewhere; its status is lost, and 255 stands
    // for it.
    if (ended == guard_ || (ended < 0 && errno == ECHILD)) {
        running_ = false;
        exit_status_ = ended == guard_ ? StatusCode(status) : 255;
        if (ended == guard_) {
            // Once reaped, the pid may be given to another child, which the destructor must not
            // wait for.
            guard_ = -1;
        }
    } else if (!ProgramAlive(program_)) {
        // Ended, and its guard about to follow: the guard is reaped when this object goes.
        running_ = false;
        exit_status_ = 255;
    }
    return running_;
}
