/*
 * Passes the bytes of a loopback connection on to a target port with a fixed delay each way, so
 * that a nearby MySQL server behaves like a distant one, and counts what the client costs. Serve
 * handles one connection in a poll loop: bytes read from one side are queued with a due time and
 * written to the other side once it has come. Connections, round trips and commands are counted
 * along the way, and Take hands the counts out and starts them again from zero.
 */
#include "support/delay_forwarder.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Piece {
    Clock::time_point due;
    std::string bytes;
};

// One direction of a connection: what has arrived and when it may go on.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Piece> waiting;
    // The source has finished or the write failed. Pieces still waiting are sent before the
    // direction counts as done.
    bool ended = false;
};

bool WriteAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t written =
            ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (written <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads the client's MySQL packets as they pass and counts those that begin a command (sequence
// number 0), leaving out COM_QUIT, which gets no answer.
class CommandCounter {
  public:
    // A read can end in the middle of a packet or hold several, so the bytes are collected and
    // whole packets are cut off the front. An incomplete rest waits for the next call.
    int Feed(const char* data, std::size_t size) {
        buffer_.append(data, size);
        int commands = 0;
        while (buffer_.size() >= 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer_.data());
            // The length is three bytes, lowest first, and leaves out the four header bytes: 05 01
            // 00 means 5 + 256 = 261, so the packet takes 265 bytes.
            const std::size_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
            if (buffer_.size() < 4 + length) {
                break;
            }
            // The length test comes before bytes[4], which an empty packet does not have.
            if (bytes[3] == 0 && length > 0 && bytes[4] != 0x01) {
                ++commands;
            }
            buffer_.erase(0, 4 + length);
        }
        return commands;
    }

  private:
    std::string buffer_;
};

}  // namespace

CDelayForwarder::CDelayForwarder(int target_port, int delay_ms)
    : target_port_(target_port), delay_ms_(delay_ms) {}

CDelayForwarder::~CDelayForwarder() = default;

CDelayForwarder::Counts CDelayForwarder::Take() {
    Counts counts;
    // exchange reads and clears in one step, so a count added by a running connection is not lost
    // between the two.
    counts.connections = connections_.exchange(0);
    counts.round_trips = round_trips_.exchange(0);
    counts.commands = commands_.exchange(0);
    return counts;
}

void CDelayForwarder::Serve(int client) {
    ++connections_;
    // The TCP handshake of a distant link: one round trip before anything can be said.
    const int delay = delay_ms_;
    ++round_trips_;
    // There and back: a delay of 20 ms makes 40 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * delay));
    const int server = ConnectToLoopback(target_port_);
    if (server < 0) {
        ::close(client);
        return;
    }
    const int yes = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    Direction up{client, server, {}, false};
    Direction down{server, client, {}, false};
    CommandCounter counter;
    // Starts as true so that the client's first bytes count as a round trip.
    bool server_spoke_last = true;
    char buffer[65536];
    for (;;) {
        const auto now = Clock::now();
        // Pieces whose time has come go on.
        for (Direction* direction : {&up, &down}) {
            // Looking at the front is enough: pieces are queued in the order they arrived, so the
            // order of the bytes is kept.
            while (!direction->waiting.empty() && direction->waiting.front().due <= now) {
                if (!WriteAll(direction->to, direction->waiting.front().bytes)) {
                    direction->ended = true;
                    direction->waiting.clear();
                    break;
                }
                direction->waiting.pop_front();
            }
            // The end of the stream is passed on after the last waiting piece, so the receiver
            // gets all bytes first. The other direction stays open.
            if (direction->ended && direction->waiting.empty()) {
                ::shutdown(direction->to, SHUT_WR);
            }
        }
        if ((up.ended && up.waiting.empty()) && (down.ended && down.waiting.empty())) {
            break;
        }
        // With nothing waiting, poll sleeps until a socket or the stop descriptor wakes it.
        int timeout = -1;
        for (const Direction* direction : {&up, &down}) {
            if (!direction->waiting.empty()) {
                // The cast cuts off fractions, so one is added: 4.6 ms becomes 4 and then 5.
                // Without it the loop would wake too early and spin with a timeout of 0.
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      direction->waiting.front().due - now)
                                      .count() +
                                  1;
                timeout = timeout < 0 ? static_cast<int>(wait)
                                      : std::min(timeout, static_cast<int>(wait));
            }
        }
        // poll skips negative descriptors. A side that has ended would otherwise report its end
        // again and again and keep the loop busy.
        pollfd watched[3] = {{up.ended ? -1 : client, POLLIN, 0},
                             {down.ended ? -1 : server, POLLIN, 0},
                             {listener_.StopFd(), POLLIN, 0}};
        if (::poll(watched, 3, timeout) < 0 || (watched[2].revents & POLLIN) != 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            Direction& direction = i == 0 ? up : down;
            const ssize_t got = ::recv(direction.from, buffer, sizeof(buffer), 0);
            if (got <= 0) {
                direction.ended = true;
                continue;
            }
            if (i == 0) {
                // A round trip is counted when the client speaks after the server. Three client
                // reads in a row with no answer between them count once.
                if (server_spoke_last) {
                    ++round_trips_;
                }
                server_spoke_last = false;
                commands_ += counter.Feed(buffer, static_cast<std::size_t>(got));
            } else {
                server_spoke_last = true;
            }
            direction.waiting.push_back(Piece{Clock::now() + std::chrono::milliseconds(delay_ms_),
                                              std::string(buffer, static_cast<std::size_t>(got))});
        }
    }
    ::close(server);
    ::close(client);
}
