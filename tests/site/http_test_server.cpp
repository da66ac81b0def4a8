/*
 * Implements a scripted HTTP server for tests on plain sockets. One thread accepts connections and
 * gives each its own worker, which reads one request, records it, sends the routed answer in
 * separate writes and closes. Routes, the served folder and the recorded requests are shared under
 * mutex_, while the counters are atomics that tests may read at any time. A pipe ends the blocking
 * waits: one byte written by the destructor wakes every thread that polls it.
 */
#include "http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Applies to each wait for more bytes, not to the request as a whole.
constexpr int kReadTimeoutMs = 5000;
constexpr auto kPauseBetweenWrites = std::chrono::milliseconds(15);

std::string Lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // For "  12 " the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
    // 2. The second search can't fail, as the first one found a character.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a client that has left into an error result; without it SIGPIPE would
        // end the whole test program.
        const ssize_t now = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (now <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(now);
    }
    return true;
}

std::string Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

}  // namespace

HttpTestServer::Answer HttpTestServer::Answer::Complete(int status, const std::string& body,
                                                        std::size_t piece_size,
                                                        const std::string& headers) {
    Answer answer;
    answer.writes.push_back("HTTP/1.0 " + std::to_string(status) + " " + Reason(status) + "\r\n" +
                            headers + "Content-Length: " + std::to_string(body.size()) +
                            "\r\n\r\n");
    // An empty body makes the step 0, but the loop below then doesn't run at all. With a body of
    // 250 bytes and a piece size of 100, the pieces start at 0, 100 and 200 and the last has 50
    // bytes.
    const std::size_t step = piece_size == 0 ? body.size() : piece_size;
    for (std::size_t at = 0; at < body.size(); at += step) {
        answer.writes.push_back(body.substr(at, step));
    }
    return answer;
}

void HttpTestServer::ServeFolder(const std::string& prefix, const std::filesystem::path& folder) {
    // There is one folder at a time; a later call replaces the prefix and the folder together.
    std::lock_guard lock(mutex_);
    folder_prefix_ = prefix;
    folder_ = folder;
}

// Reads folder_ and folder_prefix_ without locking, because Serve calls it with mutex_ already
// held and a std::mutex can't be locked twice by the same thread.
HttpTestServer::Answer HttpTestServer::FolderAnswer(const std::string& target) const {
    if (folder_.empty() || target.rfind(folder_prefix_, 0) != 0) {
        return Answer::Complete(404, "no such page");
    }
    // The target's path decoded, as a web server maps it onto its folder.
    std::string path;
    for (std::size_t at = folder_prefix_.size(); at < target.size(); ++at) {
        // A percent sign counts as an escape only if two more characters follow. In a target
        // ending in "%20" the sign is at size - 3, so at + 2 is the last index and still passes.
        if (target[at] == '%' && at + 2 < target.size()) {
            path.push_back(static_cast<char>(std::stoi(target.substr(at + 1, 2), nullptr, 16)));
            at += 2;
        } else {
            path.push_back(target[at]);
        }
    }
    // Tested on the decoded path, so "%2E%2E" is refused like "..". A file name that merely
    // contains two dots in a row gets the 404 as well.
    if (path.find("..") != std::string::npos) {
        return Answer::Complete(404, "no such page");
    }
    std::ifstream file(folder_ / path, std::ios::binary);
    // Opening a directory for reading can succeed on Linux, so it is ruled out separately.
    if (!file || std::filesystem::is_directory(folder_ / path)) {
        return Answer::Complete(404, "no such page");
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return Answer::Complete(200, bytes.str());
}

HttpTestServer::Answer HttpTestServer::Answer::Redirect(int status, const std::string& location) {
    return Complete(status, "moved", 0, "Location: " + location + "\r\n");
}

HttpTestServer::Answer HttpTestServer::Answer::Silent() {
    // Without writes the request counts as waiting until its connection ends, so silent answers
    // also raise PeakWaiting.
    Answer answer;
    answer.hold_open = true;
    return answer;
}

std::string HttpTestServer::Received::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (Lower(key) == Lower(name)) {
            return value;
        }
    }
    return {};
}

// Tells a header that is absent from one with an empty value; Header returns an empty string for
// both.
bool HttpTestServer::Received::HasHeader(const std::string& name) const {
    for (const auto& header : headers) {
        if (Lower(header.first) == Lower(name)) {
            return true;
        }
    }
    return false;
}

HttpTestServer::HttpTestServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, so tests can run side by side. getsockname below
    // reads the chosen number back into the same structure.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listener_ < 0 ||
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe(stop_pipe_) != 0) {
        throw std::runtime_error("cannot start the test HTTP server");
    }
    port_ = ntohs(address.sin_port);
    // Started last, when the listener, the pipe and the port that it relies on are ready.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    const char stop = 's';
    (void)!write(stop_pipe_[1], &stop, 1);
    // The acceptor must end first, since it is the one that adds to workers_; after that the
    // vector can be walked without a lock. The descriptors are closed only when no thread polls
    // them any more. A worker in its answer delay sleeps it out before it can be joined.
    acceptor_.join();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    close(listener_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
}

std::string HttpTestServer::Origin() const {
    return "127.0.0.1:" + std::to_string(port_);
}

std::u16string HttpTestServer::Url(const std::string& target) const {
    const std::string url = "http://" + Origin() + target;
    return std::u16string(url.begin(), url.end());
}

void HttpTestServer::Route(const std::string& target, Answer answer) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier answer for the same target. Requests already being served keep the copy
    // they took.
    routes_[target] = std::move(answer);
}

std::vector<HttpTestServer::Received> HttpTestServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool HttpTestServer::WaitReadable(int socket, int timeout_ms) const {
    pollfd watched[2] = {{socket, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (poll(watched, 2, timeout_ms) <= 0) {
        return false;
    }
    // A stop takes precedence over data waiting on the socket. A hang-up or error on the socket
    // also returns true, and the recv that follows then reports the end.
    return (watched[1].revents & POLLIN) == 0;
}

void HttpTestServer::AcceptLoop() {
    for (;;) {
        if (!WaitReadable(listener_, -1)) {
            return;
        }
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // Counts on acceptance, so a connection that never sends a full request is included here
        // but not in Requests.
        ++connections_;
        const int on = 1;
        // Sends each write at once instead of letting the system join small ones, which would undo
        // the separate pieces.
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // Raised before the worker starts and lowered after its close, so when OpenNow returns 0
        // the accepted sockets have been closed on this side.
        ++open_now_;
        workers_.emplace_back([this, client] {
            Serve(client);
            close(client);
            --open_now_;
        });
    }
}

void HttpTestServer::Serve(int socket) {
    std::string input;
    std::size_t header_end = std::string::npos;
    char buffer[4096];
    while (header_end == std::string::npos) {
        if (!WaitReadable(socket, kReadTimeoutMs)) {
            return;
        }
        const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return;
        }
        input.append(buffer, static_cast<std::size_t>(got));
        // Searches all the input so far, because the blank line that ends the headers may be split
        // between two reads.
        header_end = input.find("\r\n\r\n");
    }

    Received request;
    std::size_t line_start = 0;
    bool first = true;
    while (line_start < header_end) {
        // Always finds an end: the last header line ends at header_end itself. line_start then
        // becomes header_end + 2 and the loop stops.
        std::size_t line_end = input.find("\r\n", line_start);
        const std::string line = input.substr(line_start, line_end - line_start);
        line_start = line_end + 2;
        if (first) {
            request.request_line = line;
            first = false;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
        }
    }
    // The last read may have brought part of the body along; the loop below fetches only what is
    // missing from the announced length.
    request.body = input.substr(header_end + 4);
    const std::string length_text = request.Header("Content-Length");
    const std::size_t length = length_text.empty() ? 0 : std::stoul(length_text);
    while (request.body.size() < length) {
        if (!WaitReadable(socket, kReadTimeoutMs)) {
            return;
        }
        const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            return;
        }
        request.body.append(buffer, static_cast<std::size_t>(got));
    }

    const std::size_t target_start = request.request_line.find(' ');
    const std::size_t target_end = request.request_line.find(' ', target_start + 1);
    // For "GET /a.jpg HTTP/1.0" the blanks are at 3 and 10, which gives 6 characters from position
    // 4: "/a.jpg".
    const std::string target =
        target_start == std::string::npos
            ? std::string()
            : request.request_line.substr(target_start + 1, target_end - target_start - 1);
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        // Recorded before anything is sent, so a client that has its answer can rely on finding
        // its request in Requests.
        requests_.push_back(request);
        const auto route = routes_.find(target);
        answer = route != routes_.end() ? route->second : FolderAnswer(target);
    }

    // The request waits for its answer from here until the first write (or the end).
    struct Waiting {
        std::atomic<int>& count;
        bool over = false;
        // Runs either before the first write or from the destructor on whichever way Serve is
        // left; the flag keeps the count from being lowered twice.
        void End() {
            if (!over) {
                --count;
                over = true;
            }
        }
        ~Waiting() { End(); }
    } waiting{waiting_};
    const int now_waiting = ++waiting_;
    int peak = peak_waiting_;
    // Raises the peak without a lock. When another worker changes it first, the failed exchange
    // loads the new value into peak, and the loop goes on only while this worker's number is still
    // higher.
    while (now_waiting > peak && !peak_waiting_.compare_exchange_weak(peak, now_waiting)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(answer.delay_ms));
    if (!answer.writes.empty()) {
        // Must come before the write: a client can send its next request as soon as it has the
        // answer, and both would then be counted as waiting together.
        waiting.End();
    }
    bool first_write = true;
    for (const std::string& piece : answer.writes) {
        if (!first_write) {
            std::this_thread::sleep_for(kPauseBetweenWrites);
        }
        first_write = false;
        if (!SendAll(socket, piece)) {
            return;
        }
    }
    if (answer.hold_open) {
        // Until the client gives up (end of stream) or the server stops.
        while (WaitReadable(socket, -1) && recv(socket, buffer, sizeof(buffer), 0) > 0) {
        }
    }
}
