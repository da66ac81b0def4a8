/*
 * Starts, locks and stops private keyrings by running a shell script, and points this process at
 * one through environment variables. A connection file of key=value lines tells where the
 * keyring's bus and files are; the shared keyring reads one named by the environment, while a
 * test's own reads the one in its folder after the start command. Only an object that started its
 * keyring stops it.
 */
#include "support/test_keyring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_database.h"

#ifndef VENLORA_SOURCE_DIR
#error "VENLORA_SOURCE_DIR must name the source tree"
#endif

namespace {

std::string Script() {
    return std::string(VENLORA_SOURCE_DIR) + "/scripts/private-keyring.sh ";
}

bool RunScript(const std::string& command, const std::filesystem::path& folder) {
    // The quotes keep a folder with spaces as one argument. Output is discarded, so the exit
    // status is all a caller learns.
    const std::string line = Script() + command + " '" + folder.string() + "' >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// Only the leading key is cut off, so a value may hold "=" itself: "address=unix:path=/tmp/bus"
// gives "unix:path=/tmp/bus".
std::string Field(const std::string& content, const std::string& key) {
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

}  // namespace

bool TestKeyring::Load(const std::filesystem::path& connection) {
    const std::string content = TestDatabase::ReadFile(connection);
    folder_ = connection.parent_path();
    address_ = Field(content, "address");
    files_ = Field(content, "keyrings");
    prompted_ = Field(content, "prompted");
    // The address decides success; a missing file reads as empty text and so ends here as false
    // too.
    return !address_.empty();
}

const TestKeyring& TestKeyring::Shared() {
    static const std::unique_ptr<TestKeyring> shared = [] {
        // The constructor is private, so make_unique cannot be used here.
        std::unique_ptr<TestKeyring> keyring(new TestKeyring);
        const char* file = std::getenv("VENLORA_TEST_KEYRING");
        if (file == nullptr || !keyring->Load(file)) {
            ADD_FAILURE() << "VENLORA_TEST_KEYRING names no keyring: run the tests through ctest";
        }
        return keyring;
    }();
    return *shared;
}

std::unique_ptr<TestKeyring> TestKeyring::StartOwn(const std::filesystem::path& folder) {
    if (!RunScript("start", folder)) {
        return nullptr;
    }
    std::unique_ptr<TestKeyring> keyring(new TestKeyring);
    // Set before Load, so that when Load fails the destructor still stops the keyring that was
    // just started.
    keyring->own_ = true;
    keyring->folder_ = folder;
    if (!keyring->Load(folder / "connection")) {
        return nullptr;
    }
    return keyring;
}

TestKeyring::~TestKeyring() {
    if (own_) {
        RunScript("stop", folder_);
    }
}

// Changes the environment of the whole process, and nothing here puts it back.
void TestKeyring::Use() const {
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

bool TestKeyring::Lock() const {
    return RunScript("lock", folder_);
}

// Counts one line per prompt; a file that does not exist counts as 0.
int TestKeyring::PromptsAsked() const {
    std::ifstream in(prompted_);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    return lines;
}

void UseNoSessionBus(const std::filesystem::path& runtime_folder) {
    // Without an address, D-Bus clients fall back to a socket named bus in XDG_RUNTIME_DIR, hence
    // the replaced folder below.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("XDG_RUNTIME_DIR", runtime_folder.c_str(), 1);
}

std::vector<std::filesystem::path> FilesHolding(const std::filesystem::path& folder,
                                                const std::string& text) {
    std::vector<std::filesystem::path> holding;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (entry.is_regular_file() &&
            TestDatabase::ReadFile(entry.path()).find(text) != std::string::npos) {
            holding.push_back(entry.path());
        }
    }
    return holding;
}
