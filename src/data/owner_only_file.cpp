/*
 * Writes the content to a uniquely named temporary and renames it over the target, with ok
 * carrying a failure through write, flush and close so that the rename is tried only when they all
 * succeeded.
 */
#include "data/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

bool ReplaceOwnerOnlyFile(const std::filesystem::path& file, std::string_view content) {
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // mkostemp makes the file 0600 already; said again against an odd umask handling.
    bool ok = ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0;
    std::size_t written = 0;
    while (ok && written < content.size()) {
        const ssize_t n = ::write(descriptor, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A short write is continued by the next pass; zero bytes counts as failure, or the loop
        // could spin.
        ok = n > 0;
        if (ok) {
            written += static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fsync(descriptor) == 0;
    // close stands first so that the descriptor is released even after a failure.
    ok = ::close(descriptor) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), file.c_str()) == 0) {
        return true;
    }
    ::unlink(temporary.c_str());
    return false;
}
