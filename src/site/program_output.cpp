/*
 * Runs a program, feeds it the input and returns its standard output, or nothing if it cannot be
 * started or does not exit with 0. Two pipes connect it: the input is written first and its pipe
 * closed, then the output is read to its end, and last the child is waited for.
 */
#include "site/program_output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// Both ends of a pipe, closed when the object goes away.
struct Pipe {
    int ends[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting the original ends; the copies made by dup2
    // stay open in it.
    bool Open() { return pipe2(ends, O_CLOEXEC) == 0; }
    void Close(int end) {
        if (ends[end] >= 0) {
            close(ends[end]);
            ends[end] = -1;
        }
    }
    ~Pipe() {
        Close(0);
        Close(1);
    }
};

}  // namespace

std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv,
                                         const std::string& input) {
    if (argv.empty()) {
        return std::nullopt;
    }
    Pipe in;
    Pipe out;
    if (!in.Open() || !out.Open()) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.ends[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument array must end with a null pointer; the others point into argv, which stays
    // unchanged meanwhile.
    args.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends: while it held the output's write end, the read loop
    // below would never see the end.
    in.Close(0);
    out.Close(1);
    if (spawned != 0) {
        return std::nullopt;
    }
    std::size_t written = 0;
    while (written < input.size()) {
        const ssize_t wrote = write(in.ends[1], input.data() + written, input.size() - written);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            break;
        }
        // If 4096 of 10000 bytes were taken, the next write starts at 4096 with 5904 left.
        written += static_cast<std::size_t>(wrote);
    }
    // Signals the end of input to the child.
    in.Close(1);
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(out.ends[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Output of a child that failed or was killed by a signal is discarded.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return output;
}
