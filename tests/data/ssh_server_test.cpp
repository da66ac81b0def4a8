/*
 * Tests the private SSH server that other tests rely on, by running the real ssh client against
 * it. A test starts the server, writes its known_hosts line to a file, and judges by the client's
 * output and exit status. Stopping and starting again must keep the port, because that line names
 * it; a replaced host key must make the same line fail.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/ssh_server.h"

namespace {

// ssh as a test runs it: only the files named here, never the real home's.
std::vector<std::string> SshTo(const TestSshServer& server, const std::filesystem::path& key,
                               const std::filesystem::path& known_hosts,
                               const std::string& command = "echo reached") {
    // BatchMode makes ssh fail where it would otherwise ask and hang the test. IdentitiesOnly with
    // no agent leaves the given key as the one offered, and the alive interval lets the client
    // notice a dead connection.
    return {"ssh",
            "-F",
            "/dev/null",
            "-o",
            "BatchMode=yes",
            "-o",
            "StrictHostKeyChecking=yes",
            "-o",
            "UserKnownHostsFile=" + known_hosts.string(),
            "-o",
            "GlobalKnownHostsFile=/dev/null",
            "-o",
            "IdentitiesOnly=yes",
            "-o",
            "IdentityAgent=none",
            "-i",
            key.string(),
            "-o",
            "ServerAliveInterval=1",
            "-p",
            std::to_string(server.Port()),
            server.User() + "@" + server.Host(),
            command};
}

TEST(TestSshServerFixture, LogsInByKeyChecksItsHostKeyAndComesBackOnTheSamePort) {
    TestSshServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    const std::filesystem::path known_hosts = server.Folder() / "known_hosts_test";
    // The temporary stream closes at the end of the statement, so the line is on disk before ssh
    // reads it.
    std::ofstream(known_hosts) << server.KnownHostsLine() << "\n";
    // A search from the back limited to position 0 is a test for the prefix.
    EXPECT_EQ(server.HostKeyFingerprint().rfind("SHA256:", 0), 0u);

    int status = -1;
    EXPECT_EQ(TestSshServer::Capture(SshTo(server, server.ClientKeyFile(), known_hosts), &status),
              "reached\n")
        << server.Log();
    EXPECT_EQ(status, 0);

    // ssh exits with the remote command's status, or with 255 for an error of its own, so 255 here
    // means that the command did not run.
    TestSshServer::Capture(SshTo(server, server.UnauthorizedKeyFile(), known_hosts), &status);
    EXPECT_EQ(status, 255) << "a key the server does not know must be refused";

    const int port = server.Port();
    server.Stop();
    TestSshServer::Capture(SshTo(server, server.ClientKeyFile(), known_hosts), &status);
    EXPECT_EQ(status, 255) << "a stopped server must not answer";
    ASSERT_TRUE(server.Start()) << server.Log();
    EXPECT_EQ(server.Port(), port);
    EXPECT_EQ(TestSshServer::Capture(SshTo(server, server.ClientKeyFile(), known_hosts), &status),
              "reached\n");

    // Taken before the key is replaced, to prove that the new one differs.
    const std::string old_fingerprint = server.HostKeyFingerprint();
    server.Stop();
    server.ReplaceHostKey();
    ASSERT_TRUE(server.Start()) << server.Log();
    EXPECT_NE(server.HostKeyFingerprint(), old_fingerprint);
    TestSshServer::Capture(SshTo(server, server.ClientKeyFile(), known_hosts), &status);
    EXPECT_EQ(status, 255) << "the old known_hosts line must no longer match";
}

TEST(TestSshServerFixture, StopEndsTheSessionsItOpened) {
    TestSshServer server;
    ASSERT_TRUE(server.Start()) << server.Log();
    const std::filesystem::path known_hosts = server.Folder() / "known_hosts_test";
    std::ofstream(known_hosts) << server.KnownHostsLine() << "\n";
    const std::vector<std::string> argv =
        SshTo(server, server.ClientKeyFile(), known_hosts, "sleep 30; echo late");
    // The session runs in the background of this test; stopping the server must end it.
    const auto started = std::chrono::steady_clock::now();
    std::thread client([&] { TestSshServer::Capture(argv); });
    // Waits at most 200 times 20 ms, 4 seconds, for the session to show up.
    for (int i = 0; i < 200 && server.SessionPids().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(server.SessionPids().empty());
    server.Stop();
    // Joined before argv and the server go out of scope, as the thread uses argv by reference.
    client.join();
    // The remote command sleeps 30 seconds, so an end within 20 can only come from the stop.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
