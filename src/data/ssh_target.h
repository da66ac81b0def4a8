#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where a tunnel goes: the SSH host as the operator names it (a host, user@host, host:port, or an
// alias of ~/.ssh/config, which ssh itself resolves) and the database's address as that host
// sees it: host:port (127.0.0.1:3306 when not given), or the path of its Unix socket.
struct CSshTarget {
    // What ssh is given as destination: alias, host or user@host, without the port.
    std::string destination;
    // 0 leaves the port to ssh (its configuration, or 22).
    int port = 0;
    std::string database_host = "127.0.0.1";
    int database_port = 3306;
    // The database's Unix socket on the SSH host, instead of host and port.
    std::string database_socket;
    // The SshHost value as written, for messages.
    std::string shown;

    static constexpr std::string_view kDefaultDatabaseAddress = "127.0.0.1:3306";

    // Nothing when a value is not of these forms (an option-like or blank name, a bad port, a
    // socket path holding "${", which ssh would expand from its environment).
    static std::optional<CSshTarget> Parse(std::string_view ssh_host,
                                           std::string_view database_address);
    // The far end of ssh's -L: "host:port" ("[v6]:port") or the socket path, as messages name it.
    std::string ForwardTarget() const;
    // ssh's -L argument from the local socket to that far end. ssh splits it at ":" and takes a
    // backslash as an escape, so each ":" and backslash of a socket path (either end) is escaped.
    std::string ForwardArgument(const std::string& local_socket) const;

    bool operator==(const CSshTarget&) const = default;
};
