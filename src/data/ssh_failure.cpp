/*
 * Turns ssh's error output into a cause by looking for known phrases, and keeps the whole output
 * in the result. For a changed host key it also cuts the offered fingerprint and the place of the
 * stored key out of the same text. The host, the database and the known fingerprint stay empty
 * here, for the caller to fill in.
 */
#include "data/ssh_failure.h"

#include <array>
#include <utility>

namespace {

bool Has(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The first "SHA256:..." after a marker, without a trailing full stop.
std::string FingerprintAfter(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) {
        return {};
    }
    // Searched from the marker on, so that an earlier fingerprint is passed over and one on the
    // following line is still found.
    const std::size_t start = text.find("SHA256:", at);
    if (start == std::string_view::npos) {
        return {};
    }
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != ' ' && text[end] != '\r') {
        ++end;
    }
    std::string found(text.substr(start, end - start));
    if (!found.empty() && found.back() == '.') {
        found.pop_back();
    }
    return found;
}

// "Offending ED25519 key in /home/x/.ssh/known_hosts:3" gives "/home/x/.ssh/known_hosts:3".
std::string OffendingPlace(std::string_view text) {
    const std::size_t at = text.find("Offending ");
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t in = text.find(" key in ", at);
    if (in == std::string_view::npos) {
        return {};
    }
    // 8 is the length of " key in ", so the place starts right after it.
    const std::size_t start = in + 8;
    const std::size_t end = text.find('\n', start);
    std::string place(text.substr(start, end == std::string_view::npos ? end : end - start));
    // A carriage return left at the end would become part of the "file:line" text.
    while (!place.empty() && (place.back() == '\r' || place.back() == ' ')) {
        place.pop_back();
    }
    return place;
}

}  // namespace

CSshFailure CSshFailure::FromSshLog(std::string_view log) {
    using enum Cause;
    CSshFailure failure;
    failure.text.assign(log);
    // The first matching sign names the cause: a host key problem stops ssh before it tries any
    // key, and a refused channel comes only after a login.
    static const std::array<std::pair<std::string_view, Cause>, 19> kSigns = {{
        {"REMOTE HOST IDENTIFICATION HAS CHANGED", kHostKeyChanged},
        {"POSSIBLE DNS SPOOFING", kHostKeyChanged},
        {"has changed and you have requested strict checking", kHostKeyChanged},
        {"host key is known for", kHostKeyUnknown},
        {"Host key verification failed", kHostKeyChanged},
        {"open failed: administratively prohibited", kForwardRefused},
        {"open failed: unknown channel type", kForwardRefused},
        {"open failed: connect failed", kDatabaseRefused},
        {"Permission denied (", kAuthRefused},
        {"Too many authentication failures", kAuthRefused},
        {"No more authentication methods", kAuthRefused},
        {"Could not resolve hostname", kUnreachable},
        {"Connection refused", kUnreachable},
        {"Connection timed out", kUnreachable},
        {"No route to host", kUnreachable},
        {"Network is unreachable", kUnreachable},
        {"kex_exchange_identification", kUnreachable},
        {"Connection closed by", kUnreachable},
        {"Connection reset by", kUnreachable},
    }};
    failure.cause = log.empty() ? kNone : kOther;
    // The order of the table decides, not the position in the log. A log with both "host key is
    // known for" and "Host key verification failed" gives kHostKeyUnknown, because that sign
    // stands earlier; with the two swapped, an unknown host would be reported as a changed one.
    for (const auto& [sign, cause] : kSigns) {
        if (Has(log, sign)) {
            failure.cause = cause;
            break;
        }
    }
    // Either text stays empty when ssh did not print its marker.
    if (failure.cause == kHostKeyChanged) {
        failure.offered_fingerprint = FingerprintAfter(log, "sent by the remote host is");
        failure.known_key_place = OffendingPlace(log);
    }
    return failure;
}
