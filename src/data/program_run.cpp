/*
 * Runs a child process with fork and execvpe, gathers its output through a pipe and holds it to
 * one deadline. The argument and environment arrays, the pipes and the input are ready before the
 * fork. The parent then closes its copies of the child's ends, reads until end of file or timeout,
 * and reaps the child. A failure before or at the fork returns the result with its defaults.
 */
#include "data/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

CProgramRun CProgramRun::Run(const std::vector<std::string>& argv, int timeout_ms, bool with_errors,
                             const std::vector<std::string>& environment,
                             const std::string& input) {
    CProgramRun run;
    if (argv.empty()) {
        return run;
    }
    // Built before the fork: the child only calls dup2, execvpe and _exit.
    std::vector<std::string> args = argv;
    // These pointers lead into the strings of args, so args must not change from here to the exec.
    // The closing null marks the end of the array for execvpe.
    std::vector<char*> arg_pointers;
    for (std::string& arg : args) {
        arg_pointers.push_back(arg.data());
    }
    arg_pointers.push_back(nullptr);
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> env_pointers;
    for (std::string& entry : env) {
        env_pointers.push_back(entry.data());
    }
    env_pointers.push_back(nullptr);

    // The input waits in a pipe of its own, written whole now: a pipe holds 64 KiB, far more than
    // the keys and settings given here.
    int in[2] = {-1, -1};
    if (!input.empty()) {
        // No one reads this pipe yet, so an input larger than it holds would block the write below
        // for good.
        if (input.size() > 65536 || pipe2(in, O_CLOEXEC) != 0) {
            return run;
        }
        const bool written =
            write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
        // The child sees the end of its input once no write end is open; left open here, it could
        // wait for more.
        close(in[1]);
        if (!written) {
            close(in[0]);
            return run;
        }
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        if (in[0] >= 0) {
            close(in[0]);
        }
        return run;
    }
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        // dup2 copies do not carry O_CLOEXEC, so descriptors 0, 1 and 2 survive the exec while the
        // originals close.
        dup2(in[0] >= 0 ? in[0] : null, 0);
        dup2(out[1], 1);
        dup2(with_errors ? out[1] : null, 2);
        // Returns only on failure; 127 then reaches the caller as the exit code. _exit skips the
        // exit handlers and buffers copied from the parent.
        execvpe(arg_pointers[0], arg_pointers.data(), env_pointers.data());
        _exit(127);
    }
    // While the parent held this write end, the read below could not report end of file.
    close(out[1]);
    if (null >= 0) {
        close(null);
    }
    if (in[0] >= 0) {
        close(in[0]);
    }
    if (child < 0) {
        close(out[0]);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    char buffer[4096];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        // Output read so far is kept when the time runs out.
        if (left <= 0) {
            run.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd readable{out[0], POLLIN, 0};
        const int ready = poll(&readable, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // After a poll that ran out of time, the deadline test at the top of the loop ends the
        // run.
        if (ready <= 0) {
            continue;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            run.output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    while (true) {
        // After a kill the wait may block, since the child is sure to end. Otherwise it looks
        // every 10 ms, so the deadline still holds for a child that has closed its output.
        const pid_t ended = waitpid(child, &status, run.timed_out ? 0 : WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            break;
        }
        if (ended == 0 && std::chrono::steady_clock::now() >= deadline) {
            // It closed its output but runs on.
            run.timed_out = true;
            kill(child, SIGKILL);
        } else if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A child ended by a signal has no exit code, so status stays -1.
    if (!run.timed_out && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    return run;
}
