#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/db_connect_options.h"
#include "data/db_connection.h"

// The private three-node Galera cluster the test run started (its folder is named by the
// VENLORA_TEST_GALERA environment variable, scripts/private-galera.sh), with a site database of
// this test process on it.
class CGaleraCluster {
  public:
    // Reads the nodes' connection files and creates the process's database (once); false with a
    // test failure when the cluster is not there.
    static bool Prepare();
    static const std::vector<CDbEndpoint>& Nodes();
    static const std::u16string& Account();
    static const std::u16string& Password();
    static const std::u16string& Database();

    // A link in clear text to node n (0-based), to the process's database; with_others lists the
    // other nodes after it, in order, for the link to move to.
    static std::unique_ptr<CDbConnection> Open(int n, bool with_others = false);
    // Runs a command of the cluster script on node n (1-based): kill, restart, isolate, rejoin.
    // False when it failed.
    static bool Run(const char* command, int node);
    // Node 1 back in the cluster, whatever a test did to it.
    static void RestoreFirstNode();
    // The nodes as a DatabaseServers value, from node n (0-based) on.
    static std::u16string ServersFrom(int n);
};
