#include "data/link_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>

namespace {

struct StandIn {
    std::mutex mutex;
    std::string address;
};

StandIn& RemoteStandIn() {
    static StandIn stand_in;
    return stand_in;
}

// The numeric text of an IPv4 or IPv6 address; empty for any other family.
std::string AddressText(const sockaddr_storage& address) {
    // Zero-filled, so a family handled by neither branch gives the empty text.
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    }
    return text;
}

bool IsLoopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr)) {
            return true;
        }
        // An IPv4 loopback address written as IPv6 (::ffff:127.x.y.z).
        return IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr) && v6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

}  // namespace

bool IsRemoteLink(int socket) {
    sockaddr_storage peer{};
    socklen_t peer_length = sizeof peer;
    if (socket < 0 || getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) {
        return true;
    }
    if (peer.ss_family == AF_UNIX) {
        return false;
    }
    const std::string peer_text = AddressText(peer);
    {
        StandIn& stand_in = RemoteStandIn();
        const std::lock_guard lock(stand_in.mutex);
        if (!stand_in.address.empty() && peer_text == stand_in.address) {
            return true;
        }
    }
    if (IsLoopback(peer)) {
        return false;
    }
    sockaddr_storage local{};
    socklen_t local_length = sizeof local;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &local_length) != 0) {
        return true;
    }
    // Ports play no part, as AddressText leaves them out. The empty check is needed because two
    // ends of an unknown family would both give empty text and pass for equal.
    return peer_text.empty() || peer_text != AddressText(local);
}

void SetRemoteStandIn(std::string address) {
    StandIn& stand_in = RemoteStandIn();
    const std::lock_guard lock(stand_in.mutex);
    stand_in.address = std::move(address);
}
