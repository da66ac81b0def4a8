#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A private desktop keyring (scripts/private-keyring.sh: a D-Bus session bus of its own with
// gnome-keyring-daemon's Secret Service on it): the run's shared one, which the "keyring" fixture
// started (its connection file is named by VENLORA_TEST_KEYRING), or one of a test's own, for a
// test that locks it. Never the user's own.
class TestKeyring {
  public:
    static const TestKeyring& Shared();
    // A keyring of the test's own in the folder, stopped when the object goes; nothing when it
    // could not be started.
    static std::unique_ptr<TestKeyring> StartOwn(const std::filesystem::path& folder);
    ~TestKeyring();
    TestKeyring(const TestKeyring&) = delete;
    TestKeyring& operator=(const TestKeyring&) = delete;

    // Makes this process talk to this keyring's bus: call before its first word on D-Bus (each
    // test case runs in a process of its own).
    void Use() const;
    // Locks the login keyring, as the desktop does.
    bool Lock() const;
    // How many times the keyring asked the desktop for its unlock prompt.
    int PromptsAsked() const;
    // The keyring's files, whose bytes hold what it keeps (encrypted).
    const std::filesystem::path& Files() const { return files_; }
    const std::string& Address() const { return address_; }

  private:
    TestKeyring() = default;
    bool Load(const std::filesystem::path& connection);

    std::filesystem::path folder_;
    std::string address_;
    std::filesystem::path files_;
    std::filesystem::path prompted_;
    bool own_ = false;
};

// Makes this process find no session bus at all (call before its first word on D-Bus): no
// address, a runtime folder without a bus in it, and no display through which one could be
// started.
void UseNoSessionBus(const std::filesystem::path& runtime_folder);

// The files below the folder whose bytes hold the text (a secret that must not be there).
std::vector<std::filesystem::path> FilesHolding(const std::filesystem::path& folder,
                                                const std::string& text);
