/*
 * Accepts loopback connections on one thread and runs the serve callback for each on another. A
 * pipe carries the stop signal: the destructor writes one byte that is not read here, so the pipe
 * stays readable for the acceptor and for every serving thread that polls StopFd(). The callback
 * receives the client descriptor and has to close it.
 */
#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

CLoopbackListener::CLoopbackListener(Serve serve) : serve_(std::move(serve)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0, so the system picks a free one at bind and getsockname reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener_, 16);
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe(stop_pipe_) != 0) {
        stop_pipe_[0] = stop_pipe_[1] = -1;
    }
    // Started last, because the loop uses the socket and the pipe at once.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

CLoopbackListener::~CLoopbackListener() {
    if (stop_pipe_[1] >= 0) {
        const char stop = 's';
        (void)!::write(stop_pipe_[1], &stop, 1);
    }
    // Once the acceptor has ended, workers_ can no longer grow, so it is walked without the lock.
    // The descriptors are closed only after every thread that polls them is joined.
    acceptor_.join();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    ::close(listener_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
}

void CLoopbackListener::AcceptLoop() {
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 || (watched[1].revents & POLLIN) != 0) {
            return;
        }
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        const std::lock_guard lock(mutex_);
        workers_.emplace_back([this, client] { serve_(client); });
    }
}

// The caller owns the returned descriptor and must close it.
int ConnectToLoopback(int port) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(server);
        return -1;
    }
    const int yes = 1;
    ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    return server;
}
