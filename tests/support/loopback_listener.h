#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A listener on a free loopback port that hands each connection to serve, on a thread of its own,
// until it is destroyed: then StopFd becomes readable (each serving thread polls it and ends),
// and every thread is joined. The test relays in front of the database server are built on it;
// a relay declares its listener last, so that the threads end before anything they use goes.
class CLoopbackListener {
  public:
    using Serve = std::function<void(int client)>;

    explicit CLoopbackListener(Serve serve);
    ~CLoopbackListener();
    CLoopbackListener(const CLoopbackListener&) = delete;
    CLoopbackListener& operator=(const CLoopbackListener&) = delete;

    int Port() const { return port_; }
    int StopFd() const { return stop_pipe_[0]; }

  private:
    void AcceptLoop();

    Serve serve_;
    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

// A TCP connection to the port on loopback, without Nagle's delay; -1 when refused.
int ConnectToLoopback(int port);
