#include "data/process_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace {

// What /proc tells of the process after its name ("state ppid ..."), empty when there is none.
std::string StatAfterName(pid_t pid) {
    if (pid <= 0) {
        return {};
    }
    // Read with the system's own calls: a process reaped between the open and the read makes the
    // read fail (ESRCH), which the stream library would throw.
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return {};
    }
    char buffer[1024];
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    ::close(file);
    if (got <= 0) {
        return {};
    }
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the last
    // ") ".
    const std::string_view text(buffer, static_cast<std::size_t>(got));
    const std::size_t close = text.rfind(") ");
    return close != std::string_view::npos ? std::string(text.substr(close + 2)) : std::string();
}

}  // namespace

char ProcessStateLetter(pid_t pid) {
    const std::string stat = StatAfterName(pid);
    return stat.empty() ? 0 : stat.front();
}

unsigned long long ProcessStartTicks(pid_t pid) {
    const std::string stat = StatAfterName(pid);
    // The start time is the 22nd field of the line, the 20th after the name.
    std::size_t at = 0;
    for (int field = 0; field < 19 && at != std::string::npos; ++field) {
        at = stat.find(' ', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (stat.empty() || at == std::string::npos) {
        return 0;
    }
    unsigned long long ticks = 0;
    for (; at < stat.size() && stat[at] >= '0' && stat[at] <= '9'; ++at) {
        ticks = ticks * 10 + static_cast<unsigned long long>(stat[at] - '0');
    }
    return ticks;
}
