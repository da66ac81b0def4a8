/*
 * Gives each test process a database of its own on an already running server. The first Reset
 * makes the database and a configuration folder, registers their removal at exit and points the
 * environment at the folder; that Reset and the later ones then clear the session, run the schema
 * script and name the server to the session. The connection details come from a key=value file
 * named by an environment variable and are read once per process. The classes at the end undo
 * their own changes when they go out of scope.
 */
#include "support/test_database.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/db_session.h"
#include "data/settings.h"
#include "data/sql_script.h"
#include "data/tick_clock.h"
#include "data/utf.h"

#ifndef VENLORA_SOURCE_DIR
#error "VENLORA_SOURCE_DIR must name the source tree"
#endif

namespace {

// The "=" is part of the match, so "host" does not pick up a line such as "hostname=x";
// "port=3307" gives "3307" for "port". The first match wins, and a missing key gives the same
// empty text as an empty value.
std::u16string Field(const std::string& content, const std::string& key) {
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return FromUtf8(line.substr(key.size() + 1));
        }
    }
    return {};
}

// The port is not among these settings: Reset hands it to the session through SetServer.
void WriteDeployment(const std::filesystem::path& folder) {
    const TestServer& server = TestServer::Get();
    CSettings settings(folder);
    settings.WriteText("DatabaseName", TestDatabase::Name());
    settings.WriteText("DatabaseAccount", server.account);
    settings.WriteText("DatabasePassword", server.password);
    settings.WriteText("DefaultServer", server.host);
}

}  // namespace

namespace {

// With the variable unset the running test fails, but the caller still gets a record, with empty
// texts and port 0. Get and Plain keep the result in a static, so the failure is reported on the
// first call only.
TestServer LoadServer(const char* variable) {
    TestServer loaded;
    const char* file = std::getenv(variable);
    if (file == nullptr) {
        ADD_FAILURE() << variable << " is not set: run the tests through ctest";
        return loaded;
    }
    const std::string content = TestDatabase::ReadFile(file);
    loaded.host = Field(content, "host");
    loaded.port = static_cast<int>(ParseLeadingInt(Field(content, "port")));
    loaded.account = Field(content, "account");
    loaded.password = Field(content, "password");
    loaded.folder = std::filesystem::path(file).parent_path();
    return loaded;
}

}  // namespace

const TestServer& TestServer::Get() {
    static const TestServer server = LoadServer("VENLORA_TEST_SERVER");
    return server;
}

const TestServer& TestServer::Plain() {
    static const TestServer server = LoadServer("VENLORA_PLAIN_TEST_SERVER");
    return server;
}

// A file that cannot be opened gives an empty string and no error, so callers see its fields as
// empty. It reads to the end of the stream without asking for a size, which also suits files under
// /proc.
std::string TestDatabase::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// The process id keeps test programs that run at the same time apart: process 4321 uses
// venlora_test_4321.
const std::u16string& TestDatabase::Name() {
    static const std::u16string name = u"venlora_test_" + IntToText(getpid());
    return name;
}

const std::filesystem::path& TestDatabase::ConfigDirectory() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("venlora-test-config-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Statements before the failing one stay applied; nothing is rolled back.
bool TestDatabase::RunScript(CDbConnection& connection, const std::string& script) {
    for (const std::string& statement : SplitSqlScript(script)) {
        if (!connection.Execute(FromUtf8(statement))) {
            ADD_FAILURE() << "statement failed: " << statement;
            return false;
        }
    }
    return true;
}

std::unique_ptr<CDbConnection> TestDatabase::Connect() {
    const TestServer& server = TestServer::Get();
    return std::make_unique<CDbConnection>(server.host, Name(), server.account, server.password,
                                           server.port);
}

void TestDatabase::Reset() {
    static const bool created = [] {
        // Made before the exit handler below is registered, so that it is destroyed after the
        // handler has run (statics and exit handlers end in the reverse order of their making).
        (void)ConfigDirectory();
        (void)Name();
        const TestServer& server = TestServer::Get();
        // Connects with no database name, because the one Connect would name is only created
        // below.
        CDbConnection admin(server.host, u"", server.account, server.password, server.port);
        EXPECT_TRUE(admin.IsConnected()) << "cannot reach the private test server";
        // Process ids come round again, so an earlier run that ended without its exit handler may
        // have left a database of this name.
        admin.Execute(u"DROP DATABASE IF EXISTS " + Name());
        EXPECT_TRUE(admin.Execute(u"CREATE DATABASE " + Name() +
                                  u" CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
        // The process's database goes away with the process.
        std::atexit([] {
            // The handler captures nothing, as atexit takes a plain function, and so fetches the
            // server again.
            const TestServer& s = TestServer::Get();
            CDbConnection dropper(s.host, u"", s.account, s.password, s.port);
            dropper.Execute(u"DROP DATABASE IF EXISTS " + Name());
            std::filesystem::remove_all(ConfigDirectory());
        });
        WriteDeployment(ConfigDirectory());
        setenv("VENLORA_CONFIG_DIR", ConfigDirectory().c_str(), 1);
        return true;
    }();
    (void)created;
    CDbSession::Reset();
    CTickClock::SetSource({});
    auto connection = Connect();
    ASSERT_TRUE(connection->IsConnected());
    // The database is created once per process but this script runs on every Reset, over the
    // tables the previous test left.
    ASSERT_TRUE(RunScript(*connection, ReadFile(std::filesystem::path(VENLORA_SOURCE_DIR) /
                                                "resources" / "schema.sql")));
    CDbSession::SetServer(TestServer::Get().host, TestServer::Get().port);
}

void DatabaseTest::SetUp() {
    TestDatabase::Reset();
}

void DatabaseTest::TearDown() {
    CDbSession::Reset();
    CTickClock::SetSource({});
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "venlora-XXXXXX").string();
    // mkdtemp writes the final name over the X's in pattern, which is why the string is not const.
    // On failure path_ stays empty and the destructor has nothing to remove.
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TemporaryFolder::~TemporaryFolder() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* saved = std::getenv(name)) {
        // Copied, because the setenv below may invalidate the pointer from getenv. An empty
        // optional means the variable was not set, which differs from set but empty.
        saved_ = saved;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (saved_) {
        setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}
