/*
 * Keeps unsaved edits as files in a folder whose name is hashed from their owner, and finds those
 * left by consoles that no longer run. A file name carries the process number, the process start
 * and a counter, and whether its console still runs is read back from that name. NewFile makes a
 * name, WriteFile fills it, LeftBehindDrafts lists the files of ended consoles, and Claim renames
 * one to a name of the calling console. The session's folder is held in one static optional.
 */
#include "data/draft_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

#include "data/owner_only_file.h"
#include "data/process_state.h"
#include "data/utf.h"

namespace {

constexpr const char* kSuffix = ".draft";

std::optional<CDraftFolder>& CurrentFolder() {
    static std::optional<CDraftFolder> folder;
    return folder;
}

// FNV-1a over the owner's names: a folder name that shows none of them.
std::string IdentityName(const CDraftFolder::Owner& owner) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::u16string* part :
         {&owner.site, &owner.server, &owner.database, &owner.operator_name}) {
        // The zero byte closing each part is hashed too, so "ab","c" and "a","bc" give different
        // input. Two owners could still share a hash, so LeftBehindDrafts also compares the owner
        // stored in each draft.
        for (const char byte : ToUtf8(*part) + '\0') {
            hash ^= static_cast<unsigned char>(byte);
            hash *= 1099511628211ull;
        }
    }
    // Sixteen hex digits and the closing zero.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// Makes the folder and those above it that are missing, each owner-only.
bool MakeOwnerOnlyFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
        return true;
    }
    if (!folder.parent_path().empty() && folder.parent_path() != folder &&
        !MakeOwnerOnlyFolder(folder.parent_path())) {
        return false;
    }
    // EEXIST counts as success because another console may make the folder between the check above
    // and this call.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The process number and start of the console a file is named for.
bool FileConsole(const std::string& name, pid_t& pid, unsigned long long& started) {
    unsigned long long number = 0;
    char dash = 0;
    // "412-9981-3.draft" gives 412, 9981 and the second dash; a name in which any of the three is
    // missing is refused.
    if (std::sscanf(name.c_str(), "%llu-%llu%c", &number, &started, &dash) != 3 || dash != '-' ||
        number == 0) {
        return false;
    }
    pid = static_cast<pid_t>(number);
    return true;
}

// The start is compared as well as the number, since the system hands out process numbers again.
bool IsOfThisConsole(const std::string& name) {
    pid_t pid = 0;
    unsigned long long started = 0;
    return FileConsole(name, pid, started) && pid == ::getpid() &&
           started == ProcessStartTicks(::getpid());
}

// A name that does not parse counts as not running, and so does a process whose start reads as 0.
// A different start means that the number now belongs to another process.
bool ConsoleRuns(const std::string& name) {
    pid_t pid = 0;
    unsigned long long started = 0;
    if (!FileConsole(name, pid, started)) {
        return false;
    }
    const unsigned long long now = ProcessStartTicks(pid);
    return now != 0 && now == started;
}

}  // namespace

// path_ is declared before owner_, so the hash is taken before owner is moved from; swapping the
// members would hash moved-from names.
CDraftFolder::CDraftFolder(const std::filesystem::path& state_folder, Owner owner)
    : path_(state_folder / "drafts" / IdentityName(owner)), owner_(std::move(owner)) {}

void CDraftFolder::SetCurrent(std::optional<CDraftFolder> folder) {
    CurrentFolder() = std::move(folder);
}

// The pointer leads into the static optional, so it must not be kept across a SetCurrent that
// clears the folder.
const CDraftFolder* CDraftFolder::Current() {
    return CurrentFolder() ? &*CurrentFolder() : nullptr;
}

CEditDraft CDraftFolder::NewDraft() const {
    CEditDraft draft;
    draft.site = owner_.site;
    draft.server = owner_.server;
    draft.database = owner_.database;
    draft.operator_name = owner_.operator_name;
    return draft;
}

// The counter is shared by all folders of the process and is atomic, so calls on different threads
// get different numbers.
std::filesystem::path CDraftFolder::NewFile() const {
    static std::atomic<unsigned> counter{0};
    const pid_t self = ::getpid();
    return path_ / (std::to_string(self) + "-" + std::to_string(ProcessStartTicks(self)) + "-" +
                    std::to_string(++counter) + kSuffix);
}

std::vector<CDraftFolder::LeftBehind> CDraftFolder::LeftBehindDrafts() const {
    std::vector<LeftBehind> drafts;
    const CEditDraft mine = NewDraft();
    std::error_code error;
    // With the error code given, a folder not made yet yields no entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
        const std::string name = entry.path().filename().string();
        // Files of a running console are passed over before anything is read or removed, since its
        // temporary files may belong to a write still going on.
        if (!entry.is_regular_file(error) || ConsoleRuns(name)) {
            continue;
        }
        if (entry.path().extension() != kSuffix) {
            // A temporary file of a write that a gone console never finished.
            pid_t pid = 0;
            unsigned long long started = 0;
            if (FileConsole(name, pid, started) &&
                name.find(std::string(kSuffix) + ".") != std::string::npos) {
                RemoveFile(entry.path());
            }
            continue;
        }
        const std::optional<std::string> text = ReadFile(entry.path());
        if (!text) {
            continue;
        }
        std::optional<CEditDraft> draft = CEditDraft::Parse(*text);
        if (draft && draft->SameOwner(mine)) {
            drafts.push_back(LeftBehind{entry.path(), std::move(*draft)});
        }
    }
    // saved_at is written year first with fixed widths, so text order is time order.
    std::sort(drafts.begin(), drafts.end(), [](const LeftBehind& a, const LeftBehind& b) {
        return a.draft.saved_at < b.draft.saved_at;
    });
    return drafts;
}

std::optional<std::filesystem::path> CDraftFolder::Claim(const std::filesystem::path& file) const {
    if (IsOfThisConsole(file.filename().string())) {
        return file;
    }
    const std::filesystem::path mine = NewFile();
    // rename never replaces a taken draft with nothing: the one that loses finds it gone.
    if (std::rename(file.c_str(), mine.c_str()) != 0) {
        return std::nullopt;
    }
    return mine;
}

bool CDraftFolder::WriteFile(const std::filesystem::path& file, const std::string& text) {
    if (!MakeOwnerOnlyFolder(file.parent_path())) {
        return false;
    }
    // A power cut leaves the old draft or the new, whole.
    return ReplaceOwnerOnlyFile(file, text);
}

void CDraftFolder::RemoveFile(const std::filesystem::path& file) {
    ::unlink(file.c_str());
}

std::optional<std::string> CDraftFolder::ReadFile(const std::filesystem::path& file) {
    // O_NOFOLLOW makes the open fail when the name is a symbolic link.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A failed read drops what was gathered, so part of a file is not taken for the whole. An
        // empty file gives an empty text, not nothing.
        if (n < 0) {
            ::close(descriptor);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(descriptor);
    return text;
}
