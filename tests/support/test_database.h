#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data/db_connection.h"

// The private MariaDB server that the test run started (its connection file is named by the
// VENLORA_TEST_SERVER environment variable).
struct TestServer {
    std::u16string host;
    int port = 0;
    std::u16string account;
    std::u16string password;
    // The server's own folder (its data, and for the TLS server tls/ca.pem).
    std::filesystem::path folder;

    static const TestServer& Get();
    // The second server, without TLS, for the programs that ask for the "mariadb_plain" fixture.
    static const TestServer& Plain();
};

// A fresh site database of this test process, created from resources/schema.sql, with the
// session and the deployment settings (in a private configuration folder) pointing at it.
// Tests derive their fixtures from DatabaseTest.
class TestDatabase {
  public:
    static const std::u16string& Name();
    static const std::filesystem::path& ConfigDirectory();
    // Drops and recreates every table and resets the session.
    static void Reset();
    // A new connection of its own to the test database.
    static std::unique_ptr<CDbConnection> Connect();
    // Runs a script of statements separated by ";" at line ends; false on the first failure.
    static bool RunScript(CDbConnection& connection, const std::string& script);
    static std::string ReadFile(const std::filesystem::path& path);
};

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// Sets an environment variable for as long as the object lives, then restores what it was.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// A temporary folder removed when the object goes away.
class TemporaryFolder {
  public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
