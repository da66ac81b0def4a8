/*
 * Turns the two address settings into a checked target and builds ssh's forwarding argument from
 * it. Parse trims both values, splits user, host and port, and refuses what could be misread on a
 * command line; ForwardTarget and ForwardArgument then rely on those checks and repeat none of
 * them. A non-empty database_socket is what marks a socket target, and the database host and port
 * are then ignored.
 */
#include "data/ssh_target.h"

#include <charconv>

namespace {

// The whole text must be a number from 1 to 65535, so "22x" and an empty text are refused; port
// changes only on success.
bool ParsePort(std::string_view text, int& port) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) {
        return false;
    }
    port = value;
    return true;
}

// A name ssh may take as an option, or that holds blanks or control characters, is refused: the
// value goes onto ssh's command line.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.front() == '-') {
        return false;
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// "host", "host:port", "[v6]" or "[v6]:port" into host and port (port untouched when absent).
bool SplitHostPort(std::string_view text, std::string& host, int& port) {
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        // For "[::1]:3307" the host becomes "::1" and the rest ":3307"; anything but a port after
        // the bracket is refused.
        host.assign(text.substr(1, close - 1));
        const std::string_view rest = text.substr(close + 1);
        if (rest.empty()) {
            return !host.empty();
        }
        return rest.front() == ':' && ParsePort(rest.substr(1), port) && !host.empty();
    }
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || text.find(':') != colon) {
        // No port, or a bare IPv6 address.
        host.assign(text);
        return !host.empty();
    }
    host.assign(text.substr(0, colon));
    return !host.empty() && ParsePort(text.substr(colon + 1), port);
}

// A socket path as one field of ssh's -L argument.
std::string ForwardField(std::string_view path) {
    std::string field;
    for (const char c : path) {
        if (c == ':' || c == '\\') {
            field += '\\';
        }
        field += c;
    }
    return field;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::optional<CSshTarget> CSshTarget::Parse(std::string_view ssh_host,
                                            std::string_view database_address) {
    ssh_host = Trimmed(ssh_host);
    database_address = Trimmed(database_address);
    if (!IsPlainName(ssh_host)) {
        return std::nullopt;
    }
    CSshTarget target;
    target.shown.assign(ssh_host);
    const std::size_t at = ssh_host.rfind('@');
    // The user part keeps its "@", so it can simply be put back: "ann@db:2222" gives "ann@", "db"
    // and 2222, and the destination "ann@db".
    const std::string_view user = at == std::string_view::npos ? "" : ssh_host.substr(0, at + 1);
    std::string host;
    // The host is checked again on its own because a leading "-" can hide behind the user or a
    // bracket, as in "ann@-x".
    if (!SplitHostPort(ssh_host.substr(user.size()), host, target.port) || !IsPlainName(host) ||
        user == "@") {
        return std::nullopt;
    }
    target.destination = std::string(user) + host;

    if (database_address.empty()) {
        database_address = kDefaultDatabaseAddress;
    }
    if (database_address.front() == '/') {
        if (!IsPlainName(database_address) ||
            database_address.find("${") != std::string_view::npos) {
            return std::nullopt;
        }
        target.database_socket.assign(database_address);
        return target;
    }
    // An address without a port, such as "db", keeps the member's default of 3306.
    if (!SplitHostPort(database_address, target.database_host, target.database_port) ||
        !IsPlainName(target.database_host)) {
        return std::nullopt;
    }
    return target;
}

std::string CSshTarget::ForwardTarget() const {
    if (!database_socket.empty()) {
        return database_socket;
    }
    const bool v6 = database_host.find(':') != std::string::npos;
    return (v6 ? "[" + database_host + "]" : database_host) + ":" + std::to_string(database_port);
}

std::string CSshTarget::ForwardArgument(const std::string& local_socket) const {
    const std::string far_end =
        database_socket.empty() ? ForwardTarget() : ForwardField(database_socket);
    return ForwardField(local_socket) + ":" + far_end;
}
