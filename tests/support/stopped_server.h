#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/test_database.h"

// Stops the server's process (SIGSTOP) while it lives: the server keeps its connections and its
// port, and answers nothing, as a server that hangs.
class StoppedServer {
  public:
    explicit StoppedServer(const TestServer& server)
        : pid_(
              static_cast<pid_t>(std::stol(TestDatabase::ReadFile(server.folder / "mysqld.pid")))) {
        if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) {
            return;
        }
        // The signal is delivered asynchronously: wait until the process is really stopped.
        for (int i = 0; i < 200 && !stopped_; ++i) {
            const std::string stat =
                TestDatabase::ReadFile("/proc/" + std::to_string(pid_) + "/stat");
            const std::size_t state = stat.rfind(") ");
            stopped_ = state != std::string::npos && stat.compare(state + 2, 1, "T") == 0;
            if (!stopped_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;
    ~StoppedServer() { Resume(); }

    bool Stopped() const { return stopped_; }
    void Resume() {
        if (pid_ > 0) {
            kill(pid_, SIGCONT);
        }
    }

  private:
    pid_t pid_;
    bool stopped_ = false;
};
