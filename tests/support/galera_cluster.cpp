/*
 * Gives tests links to a three-node cluster that is already running, and lets them disturb its
 * nodes through a shell script. Prepare() comes first: it fills the one ClusterState of the
 * process from the nodes' connection files, creates a database named after the process id and
 * loads the schema into it. The accessors, Open() and ServersFrom() then read that state. Node
 * numbers are 0-based for links and server lists but 1-based for script commands.
 */
#include "support/galera_cluster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "data/utf.h"
#include "support/test_database.h"

namespace {

struct ClusterState {
    bool prepared = false;
    std::string folder;
    std::vector<CDbEndpoint> nodes;
    std::u16string account;
    std::u16string password;
    std::u16string database;
};

ClusterState& State() {
    static ClusterState state;
    return state;
}

// Gives the text between "key=" and the end of its line, or an empty string when the key is
// absent. For "port=4567\n" the match is at 0 and the line end at 9, so 4 characters are taken
// from position 5. On a last line without a line break the count is huge and substr stops at the
// end of the content.
std::u16string Field(const std::string& content, const std::string& key) {
    const std::size_t at = content.find(key + "=");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t end = content.find('\n', at);
    return FromUtf8(content.substr(at + key.size() + 1, end - at - key.size() - 1));
}

// Takes the account and password from State(), so Prepare() must have read the connection files
// before the first link is opened.
std::unique_ptr<CDbConnection> OpenNode(const CDbEndpoint& node, const std::u16string& database,
                                        std::vector<CDbEndpoint> others) {
    CDbConnectOptions options;
    options.tls = CDbConnectOptions::Tls::kOff;
    options.connect_timeout_seconds = 5;
    options.read_timeout_seconds = 20;
    options.servers = std::move(others);
    return std::make_unique<CDbConnection>(node.host, database, State().account, State().password,
                                           node.port, options);
}

std::string Script() {
    return std::string(VENLORA_SOURCE_DIR) + "/scripts/private-galera.sh ";
}

}  // namespace

bool CGaleraCluster::Prepare() {
    ClusterState& state = State();
    if (state.prepared) {
        return true;
    }
    const char* folder = std::getenv("VENLORA_TEST_GALERA");
    if (folder == nullptr) {
        ADD_FAILURE() << "VENLORA_TEST_GALERA is not set: run the cluster tests through ctest";
        return false;
    }
    state.folder = folder;
    for (int n = 1; n <= 3; ++n) {
        const std::string content =
            TestDatabase::ReadFile(state.folder + "/node" + std::to_string(n) + "/connection");
        state.nodes.push_back(CDbEndpoint{
            Field(content, "host"), static_cast<int>(ParseLeadingInt(Field(content, "port")))});
        // Each pass overwrites the account and password, so those of the third node remain and are
        // used for links to every node.
        state.account = Field(content, "account");
        state.password = Field(content, "password");
    }
    state.database = u"venlora_galera_" + IntToText(::getpid());
    // No database is named here, since the one for this process does not exist yet.
    const auto admin = OpenNode(state.nodes[0], u"", {});
    if (!admin->IsConnected()) {
        ADD_FAILURE() << "the cluster's first node does not answer: " << admin->FailureText();
        return false;
    }
    // Process ids repeat, so a database of the same name may remain from a process that ended
    // without running its exit handler.
    if (!admin->Execute(u"drop database if exists " + state.database) ||
        !admin->Execute(u"create database " + state.database + u" character set utf8mb4")) {
        ADD_FAILURE() << "cannot create the test database on the cluster";
        return false;
    }
    // The state was constructed before this handler is registered, so at exit the handler runs
    // before the state is destroyed. It goes through the second node because tests may leave the
    // first one down.
    std::atexit([] {
        const auto dropper = OpenNode(State().nodes[1], u"", {});
        dropper->Execute(u"drop database if exists " + State().database);
    });
    const auto site = Open(0);
    if (!TestDatabase::RunScript(
            *site, TestDatabase::ReadFile(std::filesystem::path(VENLORA_SOURCE_DIR) / "resources" /
                                          "schema.sql"))) {
        return false;
    }
    state.prepared = true;
    return true;
}

const std::vector<CDbEndpoint>& CGaleraCluster::Nodes() {
    return State().nodes;
}

const std::u16string& CGaleraCluster::Account() {
    return State().account;
}

const std::u16string& CGaleraCluster::Password() {
    return State().password;
}

const std::u16string& CGaleraCluster::Database() {
    return State().database;
}

// The other nodes follow in ring order and wrap round: with three nodes and n = 1, others holds
// node 2, then node 0.
std::unique_ptr<CDbConnection> CGaleraCluster::Open(int n, bool with_others) {
    const std::vector<CDbEndpoint>& nodes = State().nodes;
    std::vector<CDbEndpoint> others;
    if (with_others) {
        for (std::size_t i = 1; i < nodes.size(); ++i) {
            others.push_back(nodes[(static_cast<std::size_t>(n) + i) % nodes.size()]);
        }
    }
    return OpenNode(nodes[static_cast<std::size_t>(n)], State().database, others);
}

// The quotes keep a folder with spaces in one argument. The script's output is discarded, so its
// exit status is all a caller learns.
bool CGaleraCluster::Run(const char* command, int node) {
    const std::string line = Script() + command + " '" + State().folder + "' " +
                             std::to_string(node) + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// Restarts node 1 only when the script's status command fails, but asks it to rejoin in either
// case. The results of both commands are ignored.
void CGaleraCluster::RestoreFirstNode() {
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system((Script() + "status '" + State().folder + "'" + quiet).c_str()) != 0) {
        Run("restart", 1);
    }
    Run("rejoin", 1);
}

// Joins the nodes as host:port with commas, wrapping round at the end: n = 2 lists nodes 2, 0 and
// 1.
std::u16string CGaleraCluster::ServersFrom(int n) {
    const std::vector<CDbEndpoint>& nodes = State().nodes;
    std::u16string servers;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const CDbEndpoint& node = nodes[(static_cast<std::size_t>(n) + i) % nodes.size()];
        servers += (servers.empty() ? u"" : u",") + node.host + u":" + IntToText(node.port);
    }
    return servers;
}
