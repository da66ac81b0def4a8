/*
 * Relays MySQL connections in clear text and disturbs one chosen statement on its way to the
 * server. Arm() sets the text to look for and the fault; each link's Serve() cuts the client's
 * bytes into packets and asks TakeFault() about each one. A match disarms the relay, so one Arm()
 * affects one statement on one link. Server bytes pass through unparsed. Once stopped_ is set, new
 * links are closed at once.
 */
#include "support/statement_relay.h"

#include <mysql.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "data/utf.h"
#include "support/test_database.h"

namespace {

// send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an error
// return instead of a SIGPIPE that would end the test program.
bool WriteAll(int socket, const char* data, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t written = ::send(socket, data + sent, size - sent, MSG_NOSIGNAL);
        if (written <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

CStatementRelay::CStatementRelay(int target_port) : target_port_(target_port) {}

CStatementRelay::~CStatementRelay() = default;

void CStatementRelay::Arm(std::string statement_part, Fault fault, Meanwhile meanwhile) {
    const std::lock_guard lock(mutex_);
    armed_ = std::move(statement_part);
    fault_ = fault;
    meanwhile_ = std::move(meanwhile);
    fired_ = false;
}

// Matches from offset 5, past the four header bytes and the command byte. An empty armed_ means
// nothing is armed and has to be tested first, since an empty text is found in any string. fault
// and meanwhile are set only when the result is true.
bool CStatementRelay::TakeFault(const std::string& packet, Fault& fault, Meanwhile& meanwhile) {
    // A command packet (sequence 0) holding a statement (COM_QUERY).
    if (packet.size() < 5 || packet[3] != 0 || packet[4] != 0x03) {
        return false;
    }
    const std::lock_guard lock(mutex_);
    if (armed_.empty() || packet.find(armed_, 5) == std::string::npos) {
        return false;
    }
    armed_.clear();
    fault = fault_;
    // Moved out so that the callback runs later without the mutex held, and may itself call Arm().
    meanwhile = std::move(meanwhile_);
    return true;
}

void CStatementRelay::Serve(int client) {
    // A server gone away takes no more links.
    const int server = stopped_ ? -1 : ConnectToLoopback(target_port_);
    if (server < 0) {
        ::close(client);
        return;
    }
    std::string pending;
    char buffer[65536];
    bool open = true;
    while (open) {
        pollfd watched[3] = {
            {client, POLLIN, 0}, {server, POLLIN, 0}, {listener_.StopFd(), POLLIN, 0}};
        if (::poll(watched, 3, -1) < 0 || (watched[2].revents & POLLIN) != 0) {
            break;
        }
        // A hang-up or error is handled like data: recv then returns 0 or less once nothing is
        // left to read, which ends the link.
        if ((watched[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            const ssize_t got = ::recv(server, buffer, sizeof(buffer), 0);
            if (got <= 0 || !WriteAll(client, buffer, static_cast<std::size_t>(got))) {
                break;
            }
        }
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        // Whole packets go on one at a time, so that the armed one can be met by itself.
        while (open && pending.size() >= 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(pending.data());
            // The payload length is three bytes, lowest first: 44, 1, 0 gives 44 + 256 = 300, so
            // the whole packet is 304 bytes. An incomplete packet stays in pending until more
            // arrives.
            const std::size_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16);
            if (pending.size() < 4 + length) {
                break;
            }
            const std::string packet = pending.substr(0, 4 + length);
            pending.erase(0, 4 + length);
            Fault fault = Fault::kOtherFirst;
            Meanwhile meanwhile;
            if (!TakeFault(packet, fault, meanwhile)) {
                open = WriteAll(server, packet.data(), packet.size());
                continue;
            }
            fired_ = true;
            // The statement is held back while the callback runs with its text, so whatever the
            // callback finishes on another connection reaches the server first.
            if (fault == Fault::kOtherFirst) {
                if (meanwhile) {
                    meanwhile(packet.substr(5));
                }
                open = WriteAll(server, packet.data(), packet.size());
                continue;
            }
            // The packet is dropped here, so the server never sees the statement; the client only
            // finds its link closed.
            if (fault == Fault::kCutBefore || fault == Fault::kCutBeforeAndStop) {
                stopped_ = fault == Fault::kCutBeforeAndStop;
                open = false;
                break;
            }
            // The server does the work and answers; the answer never reaches the client.
            if (fault == Fault::kLoseAnswerAndStop) {
                stopped_ = true;
            }
            // Waits up to 10 seconds for the first bytes of the answer, which shows that the
            // server has handled the statement, and leaves them unread. Closing at once could end
            // the link before the work was done.
            if (WriteAll(server, packet.data(), packet.size())) {
                pollfd answer{server, POLLIN, 0};
                ::poll(&answer, 1, 10000);
            }
            open = false;
        }
    }
    ::close(server);
    ::close(client);
}

// Opens a link of its own straight to the test server's port, so the statement does not pass
// through a relay. It is sent only if the connection succeeded, and the handle is freed either
// way.
bool RunAsOtherAdministrator(const std::string& statement) {
    const TestServer& server = TestServer::Get();
    MYSQL* handle = mysql_init(nullptr);
    if (handle == nullptr) {
        return false;
    }
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const bool done =
        mysql_real_connect(handle, ToUtf8(server.host).c_str(), ToUtf8(server.account).c_str(),
                           ToUtf8(server.password).c_str(), ToUtf8(TestDatabase::Name()).c_str(),
                           static_cast<unsigned>(server.port), nullptr, 0) != nullptr &&
        mysql_real_query(handle, statement.data(), statement.size()) == 0;
    mysql_close(handle);
    return done;
}
