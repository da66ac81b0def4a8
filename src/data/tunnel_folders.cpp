/*
 * Names the tunnel folders after the process that makes them and removes those whose process has
 * gone. The name carries the process id and its start time, which RemoveAbandoned reads back with
 * TakeNumber, so both functions must keep to the same layout.
 */
#include "data/tunnel_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "data/process_state.h"

namespace {

constexpr std::string_view kPrefix = "venlora-ssh-";

// The decimal number at the start of text, and the rest after the "-" that follows it.
bool TakeNumber(std::string_view& text, unsigned long long& number) {
    std::size_t digits = 0;
    number = 0;
    // Nineteen digits always fit in 64 bits; with a longer number the next character is a digit
    // instead of the "-", and the name is refused.
    while (digits < text.size() && digits < 19 && text[digits] >= '0' && text[digits] <= '9') {
        number = number * 10 + static_cast<unsigned long long>(text[digits] - '0');
        ++digits;
    }
    if (digits == 0 || digits >= text.size() || text[digits] != '-') {
        return false;
    }
    text.remove_prefix(digits + 1);
    return true;
}

}  // namespace

std::string CTunnelFolders::NewFolderPattern(const std::filesystem::path& runtime) {
    const pid_t self = ::getpid();
    return (runtime / (std::string(kPrefix) + std::to_string(self) + "-" +
                       std::to_string(ProcessStartTicks(self)) + "-XXXXXX"))
        .string();
}

void CTunnelFolders::RemoveAbandoned(const std::filesystem::path& runtime) {
    std::error_code error;
    // When the folder cannot be read, the iterator equals the end and the loop does nothing.
    for (const auto& entry : std::filesystem::directory_iterator(runtime, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        std::string_view rest = std::string_view(name).substr(kPrefix.size());
        unsigned long long pid = 0;
        unsigned long long started = 0;
        struct stat info {};
        // The rest "812-4567-Ab12Cd" gives pid 812 and start 4567. lstat does not follow links, so
        // a symbolic link is passed over, as is a folder of another user.
        if (!TakeNumber(rest, pid) || !TakeNumber(rest, started) || pid == 0 ||
            ::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::getuid()) {
            continue;
        }
        const unsigned long long now = ProcessStartTicks(static_cast<pid_t>(pid));
        // Process ids are used again, so a running process with this id keeps the folder only if
        // its start time matches too.
        if (now == 0 || now != started) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}
