#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A small HTTP server on a free loopback port, run on threads of its own for the length of a
// test (one per connection). Each request target gets a scripted answer; targets without one get
// a 404. It records every request, counts the connections it accepted, and follows how many
// connections and waiting requests it has at once.
class HttpTestServer {
  public:
    struct Answer {
        // Raw bytes sent one after another, each by its own write with a short pause between,
        // so the client receives them as separate pieces.
        std::vector<std::string> writes;
        // After the writes, keep the connection open (saying nothing) until the client leaves.
        bool hold_open = false;
        // A pause before the first write, as of a server that takes time to answer.
        int delay_ms = 0;

        // A complete answer: status line, the given header lines ("Name: value\r\n" each), a
        // Content-Length, and the body in pieces of piece_size bytes (one piece when 0).
        static Answer Complete(int status, const std::string& body, std::size_t piece_size = 0,
                               const std::string& headers = {});
        static Answer Redirect(int status, const std::string& location);
        // Accepts and never says anything.
        static Answer Silent();
    };

    struct Received {
        std::string request_line;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The value of the first header of that name (case-insensitive); empty when absent.
        std::string Header(const std::string& name) const;
        bool HasHeader(const std::string& name) const;
    };

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return port_; }
    // "127.0.0.1:port", as a server name in an address.
    std::string Origin() const;
    std::u16string Url(const std::string& target) const;

    void Route(const std::string& target, Answer answer);
    // Targets below prefix (one without a route of its own) answer with the file at the rest of
    // the target's path (decoded) in the folder, or 404 when there is none.
    void ServeFolder(const std::string& prefix, const std::filesystem::path& folder);
    std::vector<Received> Requests() const;
    int Connections() const { return connections_; }
    // Connections being served now (until the answer is sent, or the client leaves a held one).
    int OpenNow() const { return open_now_; }
    // The most requests that waited for their answer at the same time so far (a request waits
    // from its arrival until its answer begins, or its connection ends without one).
    int PeakWaiting() const { return peak_waiting_; }

  private:
    Answer FolderAnswer(const std::string& target) const;
    void AcceptLoop();
    void Serve(int socket);
    bool WaitReadable(int socket, int timeout_ms) const;

    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<int> open_now_{0};
    std::atomic<int> waiting_{0};
    std::atomic<int> peak_waiting_{0};
    mutable std::mutex mutex_;
    std::map<std::string, Answer> routes_;
    std::string folder_prefix_;
    std::filesystem::path folder_;
    std::vector<Received> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};
