#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A tunnel program (ssh) run under a small guard process that ends it, and removes the files it
// leaves, as soon as this object goes away or the console ends in any way, a kill -9 included:
// the guard holds the read end of a pipe whose only writer is the console, and the end of the
// console closes it. The program also ends when its guard does.
//
// The guard is forked without exec and uses system calls only, so it may be started from any
// thread; a thread that ends does not take the program with it.
class CTunnelProcess {
  public:
    struct Launch {
        // argv[0] is found on PATH.
        std::vector<std::string> argv;
        // "NAME=value" entries added to (or replacing) the console's environment.
        std::vector<std::string> environment;
        // The program's standard error is appended here.
        std::filesystem::path error_log;
        // Files removed and then a folder removed by the guard when it ends the program.
        std::vector<std::filesystem::path> remove_at_end;
        std::filesystem::path folder_removed_at_end;
    };

    // Nothing when the program cannot be found or no process can be made.
    static std::unique_ptr<CTunnelProcess> Start(const Launch& launch);
    ~CTunnelProcess();
    CTunnelProcess(const CTunnelProcess&) = delete;
    CTunnelProcess& operator=(const CTunnelProcess&) = delete;

    // False once the program has ended (and its guard with it).
    bool IsRunning();
    // The program's exit status once it ended: its exit code, or 255 when a signal ended it.
    int ExitStatus() const { return exit_status_; }
    pid_t GuardPid() const { return guard_; }
    pid_t ProgramPid() const { return program_; }

  private:
    CTunnelProcess() = default;

    pid_t guard_ = -1;
    pid_t program_ = -1;
    int lifeline_ = -1;
    bool running_ = false;
    int exit_status_ = -1;
};
