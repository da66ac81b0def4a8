#include "data/process_state.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

char ProcessStateLetter(pid_t pid) {
    if (pid <= 0) {
        return 0;
    }
    // Read with the system's own calls: a process reaped between the open and the read makes the
    // read fail (ESRCH), which the stream library would throw.
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    char buffer[1024];
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    ::close(file);
    if (got <= 0) {
        return 0;
    }
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the last
    // ") ".
    const std::string_view text(buffer, static_cast<std::size_t>(got));
    const std::size_t close = text.rfind(") ");
    return close != std::string_view::npos && close + 2 < text.size() ? text[close + 2] : 0;
}
