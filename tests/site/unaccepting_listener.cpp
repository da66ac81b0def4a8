#include "unaccepting_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

UnacceptingListener::UnacceptingListener() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // A backlog of 0 holds one connection that nobody accepts.
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot open the unaccepting listener");
    }
    port_ = ntohs(address.sin_port);
    filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (filler_ < 0 ||
        connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        throw std::runtime_error("cannot fill the unaccepting listener's backlog");
    }
}

UnacceptingListener::~UnacceptingListener() {
    if (filler_ >= 0) {
        close(filler_);
    }
    if (listener_ >= 0) {
        close(listener_);
    }
}

std::string UnacceptingListener::Origin() const {
    return "127.0.0.1:" + std::to_string(port_);
}
