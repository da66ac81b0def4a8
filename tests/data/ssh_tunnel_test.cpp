#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/process_state.h"
#include "data/program_run.h"
#include "data/row_stream.h"
#include "data/settings.h"
#include "data/ssh_tunnel.h"
#include "data/tunnel_folders.h"
#include "data/utf.h"
#include "support/probe_record.h"
#include "support/ssh_server.h"
#include "support/test_database.h"

namespace {

using Cause = CSshFailure::Cause;

// Gone, or a zombie nobody reaps: either way it does nothing any more.
bool ProcessGone(pid_t pid) {
    // A letter of 0 means that there is no such process.
    const char state = ProcessStateLetter(pid);
    return state == 0 || state == 'Z';
}

// Never a pid of 0 or below: kill would signal a whole group, or every process there is.
bool KillOne(pid_t pid) {
    return pid > 1 && kill(pid, SIGKILL) == 0;
}

bool WaitUntilGone(pid_t pid) {
    // Up to 250 waits of 20 ms, 5 seconds. The state is read once more after the loop, so an end
    // during the last wait still counts.
    for (int i = 0; i < 250 && !ProcessGone(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ProcessGone(pid);
}

// The site behind a private sshd: the database is reached only through the tunnel, at the
// private MariaDB's Unix socket as the SSH host sees it (it needs no TCP port), while the
// session's own server and port lead nowhere. HOME is a folder of the test's with its own
// ~/.ssh (config alias, known_hosts).
class SshTunnelTest : public DatabaseTest {
  public:
    // The server must run before the configuration and known_hosts are written, since both take
    // its port.
    void SetUp() override {
        DatabaseTest::SetUp();
        ASSERT_TRUE(server_.Start()) << server_.Log();
        std::filesystem::create_directories(Ssh());
        WriteConfig(server_.ClientKeyFile());
        std::ofstream(Ssh() / "known_hosts") << server_.KnownHostsLine() << "\n";
        SetDeployment("SshHost", u"venlora-site");
        SetDeployment("SshDatabaseAddress", FromUtf8(DatabaseSocket()));
        // 192.0.2.1 is a documentation address: a link that went around the tunnel fails.
        CDbSession::SetServer(u"192.0.2.1", 9);
    }

    void TearDown() override {
        CDbSession::Reset();
        CSshTunnel::StopAll();
        for (const char* name : {"SshHost", "SshDatabaseAddress", "DatabaseServers"}) {
            SetDeployment(name, u"");
        }
        DatabaseTest::TearDown();
    }

    // Reads the path after "socket=", seven characters, from the file the test server leaves in
    // its folder; empty if there is no such line.
    static std::string DatabaseSocket() {
        std::istringstream lines(TestDatabase::ReadFile(TestServer::Get().folder / "connection"));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("socket=", 0) == 0) {
                return line.substr(7);
            }
        }
        return {};
    }

    static void SetDeployment(const char* name, const std::u16string& value) {
        CSettings().WriteText(name, value);
    }

    std::filesystem::path Ssh() const { return home_.Path() / ".ssh"; }

    // The operator's alias: host, port, user and key all come from here.
    void WriteConfig(const std::filesystem::path& key, const std::string& extra = {}) {
        // Rewrites the whole file and closes it at the end of the statement, so the next ssh reads
        // it complete. The extra text goes under the same Host block and must bring its own indent
        // and line end.
        std::ofstream(Ssh() / "config") << "Host venlora-site\n"
                                        << "  HostName " << server_.Host() << "\n"
                                        << "  Port " << server_.Port() << "\n"
                                        << "  User " << server_.User() << "\n"
                                        << "  IdentityFile " << key.string() << "\n"
                                        << "  IdentitiesOnly yes\n"
                                        << extra;
    }

    // Asked of the login at each call and not kept, since tests change the settings and reset the
    // session in between.
    static std::shared_ptr<CSshTunnel> Tunnel() { return CDbSession::Login().options.tunnel; }

    // "(no row)" stands for a query that failed as well as for an empty table, so callers that
    // care look at the connection next.
    static std::u16string FirstName() {
        CDbResult result = CDbSession::Current().Query(u"select name from probe order by id");
        CProbeRecord row;
        return result && result.FillNext(row) ? row.GetString(u"name") : u"(no row)";
    }

    // Takes a list reader's rows to its end (or 10 s); the state it ended in.
    static CRowStream::State ReadToEnd(CRowStream& stream, CRowStream::Batch& rows) {
        // If this still says kRunning on return, the time ran out.
        CRowStream::State state = CRowStream::State::kRunning;
        for (int i = 0; i < 500 && state == CRowStream::State::kRunning; ++i) {
            stream.WaitForRows(20);
            state = stream.Take(rows, 100);
        }
        return state;
    }

    // A connection of its own, as the login's probe makes one.
    static std::unique_ptr<CDbConnection> Probe() { return CDbSession::Login().Open(); }

    TemporaryFolder home_;
    // Needs home_ to be built already, so the order of these members matters.
    ScopedEnvironment home_variable_{"HOME", home_.Path().string()};
    // Keeps keys in the agent of whoever runs the tests from logging in where a refusal is
    // expected.
    ScopedEnvironment no_agent_{"SSH_AUTH_SOCK", ""};
    TestSshServer server_;
};

// A console ended by a signal (after ssh failed, or while a host key was offered) leaves its
// tunnel folder; the next console removes it, and nothing that may still be in use.
TEST(TunnelFolders, AFolderWhoseConsoleIsGoneIsRemovedAndNoOther) {
    TemporaryFolder runtime;
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string self = std::to_string(getpid());
    std::string mine = CTunnelFolders::NewFolderPattern(runtime.Path());
    ASSERT_NE(mkdtemp(mine.data()), nullptr);
    const struct {
        std::string name;
        bool stays;
    } folders[] = {
        {"venlora-ssh-" + std::to_string(child) + "-12345-aBcDeF", false},
        // This process's number, but started at another time: a later process has it.
        {"venlora-ssh-" + self + "-1-aBcDeF", false},
        {std::filesystem::path(mine).filename().string(), true},
        // Named as consoles before named their folders, or not a tunnel's at all.
        {"venlora-ssh-aBcDeF", true},
        {"other-" + std::to_string(child) + "-12345-aBcDeF", true},
    };
    for (const auto& folder : folders) {
        std::filesystem::create_directories(runtime.Path() / folder.name);
        std::ofstream(runtime.Path() / folder.name / "offered_host_key") << "ssh-ed25519 AAAA\n";
    }
    CTunnelFolders::RemoveAbandoned(runtime.Path());
    for (const auto& folder : folders) {
        EXPECT_EQ(std::filesystem::exists(runtime.Path() / folder.name), folder.stays)
            << folder.name;
    }
}

TEST_F(SshTunnelTest, ListsRowsAndSavesThroughTheTunnelOnly) {
    ASSERT_TRUE(Tunnel());
    CDbConnection& db = CDbSession::Current();
    ASSERT_TRUE(db.IsConnected()) << db.FailureText() << db.TunnelFailure().text;
    ASSERT_TRUE(db.Execute(CProbeRecord::kCreate));
    CProbeRecord record;
    record.SetString(u"name", u"隧道");
    ASSERT_TRUE(db.InsertRecord(record));
    // The update finds its row by id, which the database gave out at the insert.
    record.SetInt(u"id", db.InsertId());
    record.SetString(u"name", u"通过 SSH 保存");
    EXPECT_TRUE(db.UpdateRecord(record));

    // A list reader opens a link of its own, through the same tunnel.
    CRowStream stream(CDbSession::Login(), u"select * from probe order by id",
                      [] { return std::make_unique<CProbeRecord>(); });
    CRowStream::Batch rows;
    EXPECT_EQ(ReadToEnd(stream, rows), CRowStream::State::kDone);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->GetString(u"name"), u"通过 SSH 保存");
    EXPECT_FALSE(db.IsRemote());
    EXPECT_TRUE(db.Protection().Encrypted());
    // The list reader's own link must report the same cipher as the session's, as both run inside
    // one ssh.
    EXPECT_EQ(stream.LinkProtection().value_or(CLinkProtection{}).cipher, db.Protection().cipher);

    // One ssh serves every connection; the socket is the user's alone.
    const pid_t ssh = Tunnel()->SshPid();
    EXPECT_GT(ssh, 0);
    // On a running tunnel Ensure hands out the socket in use; the unchanged pid below shows that
    // it started nothing.
    const auto socket = Tunnel()->Ensure(10);
    ASSERT_TRUE(socket);
    EXPECT_EQ(Tunnel()->SshPid(), ssh);
    const auto folder = std::filesystem::status(std::filesystem::path(*socket).parent_path());
    // Masks out all the bits for group and others; none may remain on the folder that holds the
    // socket.
    EXPECT_EQ(folder.permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(SshTunnelTest, TheNextStatementRestartsATunnelWhoseSshWasKilled) {
    CDbConnection& db = CDbSession::Current();
    ASSERT_TRUE(db.Execute(CProbeRecord::kCreate));
    ASSERT_TRUE(db.Execute(u"insert into probe (name) values ('一')"));
    const pid_t ssh = Tunnel()->SshPid();
    ASSERT_GT(ssh, 0);
    ASSERT_TRUE(KillOne(ssh));
    // Killing is not immediate. Waiting here makes sure that the next statement meets a dead link
    // and not one about to die.
    ASSERT_TRUE(WaitUntilGone(ssh));
    // A read is sent once more on a new link, through a new ssh.
    EXPECT_EQ(FirstName(), u"一");
    // A different pid shows that a new ssh took over.
    EXPECT_NE(Tunnel()->SshPid(), ssh);
    EXPECT_GT(Tunnel()->SshPid(), 0);

    // A write finds the link dead before it is sent, and goes over a new tunnel once.
    const pid_t second = Tunnel()->SshPid();
    ASSERT_TRUE(KillOne(second));
    ASSERT_TRUE(WaitUntilGone(second));
    EXPECT_TRUE(CDbSession::Current().Execute(u"insert into probe (name) values ('二')"));
    // The count is named "name" because that is the column the probe record is read by.
    CDbResult count = CDbSession::Current().Query(u"select count(*) as name from probe");
    CProbeRecord row;
    ASSERT_TRUE(count && count.FillNext(row));
    // One row from before and one from this insert; 3 would mean that the write had been sent
    // twice.
    EXPECT_EQ(row.GetString(u"name"), u"2");
}

TEST_F(SshTunnelTest, AServerThatWentAwayIsReportedAndReachedAgainOnceBack) {
    ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    ASSERT_TRUE(CDbSession::Current().Execute(u"insert into probe (name) values ('回来')"));
    server_.Stop();
    // Sent while the server is down, so the attempt to build a new tunnel fails and its cause is
    // kept on the connection.
    EXPECT_EQ(FirstName(), u"(no row)");
    CDbConnection& db = CDbSession::Current();
    EXPECT_FALSE(db.IsConnected());
    // kTunnel says that the way to the database failed and not the database login; the cause below
    // then says why.
    EXPECT_EQ(db.LastConnectFailure(), CDbConnection::ConnectFailure::kTunnel);
    EXPECT_EQ(db.TunnelFailure().cause, Cause::kUnreachable) << db.TunnelFailure().text;
    // The host is the name in the setting, which the operator knows, and not the address behind
    // the alias.
    EXPECT_EQ(db.TunnelFailure().host, "venlora-site");

    ASSERT_TRUE(server_.Start()) << server_.Log();
    // No reset in between: the session recovers by itself. The server returns on its old port with
    // its old key, so the alias and the known_hosts line still fit.
    EXPECT_EQ(FirstName(), u"回来");
}

TEST_F(SshTunnelTest, TheSitesOtherServersAreReachedThroughTunnelsOfTheirOwn) {
    // Nothing takes the link at the first address the SSH host sees; the second is the database.
    SetDeployment("SshDatabaseAddress", u"127.0.0.1:1");
    SetDeployment("DatabaseServers", u"127.0.0.1:" + IntToText(TestServer::Get().port));
    CDbSession::Reset();
    CDbSession::SetServer(u"192.0.2.1", 9);
    CDbConnection& db = CDbSession::Current();
    ASSERT_TRUE(db.IsConnected()) << db.FailureText() << db.TunnelFailure().text;
    ASSERT_TRUE(db.Execute(CProbeRecord::kCreate));
    ASSERT_TRUE(db.Execute(u"insert into probe (name) values ('第二个')"));
    EXPECT_EQ(FirstName(), u"第二个");
    // Another link of the session goes through the same tunnel, to the same server.
    const std::shared_ptr<CSshTunnel> tunnel = Tunnel();
    ASSERT_TRUE(tunnel);
    EXPECT_EQ(tunnel->Target().database_port, TestServer::Get().port);
    EXPECT_TRUE(Probe()->IsConnected());
    SetDeployment("DatabaseServers", u"");
}

TEST_F(SshTunnelTest, AnUnknownHostKeyIsStoredOnlyOnceAccepted) {
    // Opening with trunc empties the file, which makes the server's key unknown.
    std::ofstream(Ssh() / "known_hosts", std::ios::trunc);
    WriteConfig(server_.ClientKeyFile(), "  HashKnownHosts yes\n");
    // known_hosts writes a host with a port other than 22 in this bracketed form.
    const std::string pattern = "[127.0.0.1]:" + std::to_string(server_.Port());
    const auto known = [&] {
        // ssh-keygen also finds hashed entries, which a search of the text would miss, and exits
        // with 0 if the host is there.
        return CProgramRun::Run(
                   {"ssh-keygen", "-F", pattern, "-f", (Ssh() / "known_hosts").string()}, 10000)
                   .status == 0;
    };

    auto probe = Probe();
    ASSERT_FALSE(probe->IsConnected());
    EXPECT_EQ(probe->TunnelFailure().cause, Cause::kHostKeyUnknown) << probe->TunnelFailure().text;
    // Fetches the key for the operator to judge. The checks that follow show that neither this nor
    // another attempt to connect stores it.
    const auto offer = Tunnel()->OfferedHostKey(10);
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->fingerprint, server_.HostKeyFingerprint());
    EXPECT_EQ(offer->known_hosts, Ssh() / "known_hosts");
    EXPECT_FALSE(known()) << "asking must not store the key";
    EXPECT_FALSE(Probe()->IsConnected());

    // Takes the very offer that was shown, so what is stored is the key whose fingerprint was
    // compared above.
    ASSERT_TRUE(Tunnel()->AcceptHostKey(*offer));
    EXPECT_TRUE(known());
    // Hashed, as the operator's ssh configuration asks.
    EXPECT_EQ(TestDatabase::ReadFile(Ssh() / "known_hosts").find("127.0.0.1"), std::string::npos);
    probe = Probe();
    EXPECT_TRUE(probe->IsConnected()) << probe->TunnelFailure().text;
}

TEST_F(SshTunnelTest, AChangedHostKeyIsRefusedWithBothFingerprints) {
    // Proves that the stored key fits before it is replaced, so the later refusal is due to the
    // change.
    ASSERT_TRUE(Probe()->IsConnected());
    // ssh checks the host key when it connects; a tunnel left running would go on without looking
    // at the new one.
    CSshTunnel::StopAll();
    const std::string old_fingerprint = server_.HostKeyFingerprint();
    const std::string known_hosts = TestDatabase::ReadFile(Ssh() / "known_hosts");
    server_.Stop();
    server_.ReplaceHostKey();
    ASSERT_TRUE(server_.Start()) << server_.Log();

    const auto probe = Probe();
    EXPECT_FALSE(probe->IsConnected());
    const CSshFailure& failure = probe->TunnelFailure();
    EXPECT_EQ(failure.cause, Cause::kHostKeyChanged) << failure.text;
    EXPECT_EQ(failure.host, "venlora-site");
    EXPECT_EQ(failure.known_fingerprint, old_fingerprint);
    EXPECT_EQ(failure.offered_fingerprint, server_.HostKeyFingerprint());
    // The refusal must leave the file as it was, byte for byte.
    EXPECT_EQ(TestDatabase::ReadFile(Ssh() / "known_hosts"), known_hosts);
}

TEST_F(SshTunnelTest, EachFailureNamesItsCause) {
    // Each case spoils one thing in an otherwise working setup. The setting that begins with a
    // dash is a case of its own, kBadSetting, as CSshTarget::Parse refuses it.
    const struct {
        const char* name;
        std::function<void(SshTunnelTest&)> arrange;
        Cause cause;
    } cases[] = {
        {"a key the server does not know",
         [](SshTunnelTest& test) { test.WriteConfig(test.server_.UnauthorizedKeyFile()); },
         Cause::kAuthRefused},
        {"nothing listening at the SSH port", [](SshTunnelTest& test) { test.server_.Stop(); },
         Cause::kUnreachable},
        {"a host name that does not resolve",
         [](SshTunnelTest&) { SetDeployment("SshHost", u"nowhere.invalid"); }, Cause::kUnreachable},
        {"no database at the address the SSH host sees",
         [](SshTunnelTest&) { SetDeployment("SshDatabaseAddress", u"127.0.0.1:1"); },
         Cause::kDatabaseRefused},
        {"an SshHost that ssh would read as an option",
         [](SshTunnelTest&) { SetDeployment("SshHost", u"-oProxyCommand=touch /tmp/x"); },
         Cause::kBadSetting},
        // Last: the server keeps its configuration.
        {"forwarding not allowed",
         [](SshTunnelTest& test) {
             // The lines are added while the server is stopped, and the start below brings them
             // into force.
             test.server_.Stop();
             test.server_.AddConfigLine("AllowStreamLocalForwarding no");
             test.server_.AddConfigLine("AllowTcpForwarding no");
             ASSERT_TRUE(test.server_.Start());
             // (A refused forwarding to a socket reads as ssh's "connect failed": only a TCP
             // address tells the two apart.)
             SetDeployment("SshDatabaseAddress", u"127.0.0.1:" + IntToText(TestServer::Get().port));
         },
         Cause::kForwardRefused},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        // Drops the links and ends the tunnels of the case before, so that this one has to build
        // its own.
        CDbSession::Reset();
        CSshTunnel::StopAll();
        // The case with nothing listening leaves the server stopped.
        if (!server_.IsRunning()) {
            ASSERT_TRUE(server_.Start());
        }
        example.arrange(*this);
        const auto probe = Probe();
        EXPECT_FALSE(probe->IsConnected());
        EXPECT_EQ(probe->LastConnectFailure(), CDbConnection::ConnectFailure::kTunnel);
        EXPECT_EQ(probe->TunnelFailure().cause, example.cause) << probe->TunnelFailure().text;
        // Puts the setup back for the next case. known_hosts needs no repair, since no case
        // changes the host key or the port.
        SetDeployment("SshHost", u"venlora-site");
        SetDeployment("SshDatabaseAddress", FromUtf8(DatabaseSocket()));
        WriteConfig(server_.ClientKeyFile());
    }
}

TEST_F(SshTunnelTest, TheAliasOfTheOperatorsConfigGivesUserPortAndKey) {
    // The same server named directly: no port, user or key of the alias, so no login.
    SetDeployment("SshHost", u"127.0.0.1");
    // Without the alias ssh falls back on its default port, which is not the test server's.
    EXPECT_EQ(Probe()->TunnelFailure().cause, Cause::kUnreachable);
    CSshTunnel::StopAll();
    SetDeployment("SshHost",
                  FromUtf8(server_.User() + "@127.0.0.1:" + std::to_string(server_.Port())));
    // User and port are right this time, so the server is reached; what still lacks is the alias's
    // key.
    EXPECT_EQ(Probe()->TunnelFailure().cause, Cause::kAuthRefused);
    CSshTunnel::StopAll();
    SetDeployment("SshHost", u"venlora-site");
    const auto probe = Probe();
    EXPECT_TRUE(probe->IsConnected()) << probe->TunnelFailure().text;
}

// A home of the operator's choosing holds what ssh would read in a file name otherwise: blanks end
// it, quotes and backslashes are ssh's own, "%d" is ssh's name for the system's home. ssh must
// still read (and the console write) that home's known_hosts and use its default key.
TEST_F(SshTunnelTest, AHomeWhoseNameSshWouldReadOtherwiseIsHandedOverAsItIs) {
    const auto system_known_hosts = [] {
        const passwd* entry = getpwuid(getuid());
        return TestDatabase::ReadFile(std::filesystem::path(entry->pw_dir) / ".ssh" /
                                      "known_hosts");
    };
    const std::string system_before = system_known_hosts();
    for (const char* name : {"with blank", "quote\"d", "it's", "back\\slash", "per%dcent", "#hash",
                             "all of ' \" \\ %% %h"}) {
        SCOPED_TRACE(name);
        CDbSession::Reset();
        CSshTunnel::StopAll();
        const std::filesystem::path home = home_.Path() / name;
        const std::filesystem::path ssh = home / ".ssh";
        std::filesystem::create_directories(ssh);
        // The key is found as the home's default key, not named by the configuration.
        std::filesystem::copy_file(server_.ClientKeyFile(), ssh / "id_ed25519",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(ssh / "id_ed25519", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
        std::ofstream(ssh / "config") << "Host venlora-site\n"
                                      << "  HostName " << server_.Host() << "\n"
                                      << "  Port " << server_.Port() << "\n"
                                      << "  User " << server_.User() << "\n";
        std::ofstream(ssh / "known_hosts", std::ios::trunc);
        const ScopedEnvironment home_here("HOME", home.string());

        auto probe = Probe();
        EXPECT_FALSE(probe->IsConnected());
        ASSERT_EQ(probe->TunnelFailure().cause, Cause::kHostKeyUnknown)
            << probe->TunnelFailure().text;
        const auto offer = Tunnel()->OfferedHostKey(10);
        ASSERT_TRUE(offer);
        EXPECT_EQ(offer->fingerprint, server_.HostKeyFingerprint());
        EXPECT_EQ(offer->known_hosts, ssh / "known_hosts");
        ASSERT_TRUE(Tunnel()->AcceptHostKey(*offer));
        probe = Probe();
        EXPECT_TRUE(probe->IsConnected()) << probe->TunnelFailure().text;
        int status = -1;
        TestSshServer::Capture({"ssh-keygen", "-F", "[127.0.0.1]:" + std::to_string(server_.Port()),
                                "-f", (ssh / "known_hosts").string()},
                               &status);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(system_known_hosts(), system_before);
}

// The database's socket and the tunnel's own folder may hold ":" and "\\", which ssh's -L reads
// as separators and escapes.
TEST_F(SshTunnelTest, SocketPathsWithColonsAndBackslashesReachTheDatabase) {
    const std::filesystem::path runtime = home_.Path() / "run:time\\dir";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const ScopedEnvironment runtime_here("XDG_RUNTIME_DIR", runtime.string());
    const std::filesystem::path link = home_.Path() / "data:base\\sock";
    std::filesystem::create_symlink(DatabaseSocket(), link);
    SetDeployment("SshDatabaseAddress", FromUtf8(link.string()));
    CDbSession::Reset();
    CSshTunnel::StopAll();

    const auto probe = Probe();
    ASSERT_TRUE(probe->IsConnected()) << probe->TunnelFailure().text;
    ASSERT_TRUE(probe->Execute(CProbeRecord::kCreate));
    EXPECT_TRUE(probe->Execute(u"insert into probe (name) values ('经由套接字')"));
    EXPECT_EQ(FirstName(), u"经由套接字");
    const auto socket = Tunnel()->Ensure(10);
    ASSERT_TRUE(socket);
    EXPECT_EQ(std::filesystem::path(*socket).parent_path().parent_path(), runtime);
}

TEST_F(SshTunnelTest, NothingOfTheTunnelOutlivesItsOwnerEvenAfterKill9) {
    // Ended in order: ssh, its guard and the socket's folder go.
    ASSERT_TRUE(Probe()->IsConnected());
    // The pids and the socket's path have to be noted now, as the tunnel is gone after StopAll.
    const pid_t ssh = Tunnel()->SshPid();
    const pid_t guard = Tunnel()->GuardPid();
    const auto socket = Tunnel()->Ensure(10);
    ASSERT_TRUE(socket);
    CDbSession::Reset();
    CSshTunnel::StopAll();
    EXPECT_TRUE(WaitUntilGone(ssh));
    EXPECT_TRUE(WaitUntilGone(guard));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(*socket).parent_path()));

    // A program holding a tunnel killed outright.
    const std::string database_socket = DatabaseSocket();
    // The holder is a separate program, so that it can be killed without ending the test; the pipe
    // brings back the ids of what it started.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        // The holder's standard output becomes the pipe, so its line of ids arrives here.
        dup2(out[1], 1);
        execl(VENLORA_TUNNEL_HOLDER, VENLORA_TUNNEL_HOLDER, "venlora-site", database_socket.c_str(),
              static_cast<char*>(nullptr));
        // Reached if the program could not be started. _exit leaves out the exit handlers and
        // buffers copied from the test process.
        _exit(127);
    }
    // The read below sees the end of the pipe only when no writer is left, so the copy held here
    // must go.
    close(out[1]);
    std::string line;
    char c = 0;
    // Read byte by byte up to the line's end: the holder goes on running, so waiting for the pipe
    // to close would not return.
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(out[0]);
    std::istringstream fields(line);
    pid_t held_guard = 0;
    pid_t held_ssh = 0;
    std::string held_socket;
    fields >> held_guard >> held_ssh >> held_socket;
    // A short or empty line leaves the ids at 0, which stops the test before a wrong pid is used.
    ASSERT_GT(held_ssh, 1) << line;
    ASSERT_GT(held_guard, 1) << line;
    EXPECT_FALSE(ProcessGone(held_ssh));
    // SIGKILL cannot be caught, so no destructor or handler of the holder runs; what is left has
    // to clean up by itself.
    ASSERT_TRUE(KillOne(holder));
    // The holder is a child of the test and would stay a zombie until reaped. Its ssh and guard
    // are not, so they are watched by their state instead.
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(WaitUntilGone(held_ssh));
    EXPECT_TRUE(WaitUntilGone(held_guard));
    // Allows 2 seconds more, as the folder may go a little after the processes.
    for (int i = 0; i < 100 && std::filesystem::exists(held_socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(held_socket).parent_path()));
    // The server's side of the session has to end too, not just the client.
    EXPECT_TRUE(server_.SessionPids().empty() || WaitUntilGone(server_.SessionPids().front()));
}

TEST_F(SshTunnelTest, AKeyPassphraseIsAskedThroughTheAskPassProgramAndNeverLogged) {
    WriteConfig(server_.PassphraseKeyFile());
    // With no way to ask, a key that needs its passphrase cannot log in.
    EXPECT_EQ(Probe()->TunnelFailure().cause, Cause::kAuthRefused);
    CSshTunnel::StopAll();

    // The program ssh runs to ask, standing in for the console's dialog.
    const std::filesystem::path ask = home_.Path() / "askpass";
    // The temporary stream closes the script at once; a file still open for writing could not be
    // run.
    std::ofstream(ask) << "#!/bin/sh\nprintf '%s\\n' '" << TestSshServer::Passphrase() << "'\n";
    std::filesystem::permissions(ask, std::filesystem::perms::owner_all);
    // Resets the program at the end of the test, even when an ASSERT leaves it early, because the
    // setting is shared by all tunnels.
    struct AskPassReset {
        ~AskPassReset() { CSshTunnel::SetAskPassProgram({}); }
    } reset;
    CSshTunnel::SetAskPassProgram(ask.string());
    const auto probe = Probe();
    EXPECT_TRUE(probe->IsConnected()) << probe->TunnelFailure().text;
    const auto socket = Tunnel()->Ensure(10);
    ASSERT_TRUE(socket);
    // The log lies beside the socket, so it must be read while the tunnel still runs.
    const std::string log =
        TestDatabase::ReadFile(std::filesystem::path(*socket).parent_path() / "ssh.log");
    EXPECT_EQ(log.find(TestSshServer::Passphrase()), std::string::npos);
}

TEST_F(SshTunnelTest, ATunnelStartedByAListReadersThreadOutlivesThatThread) {
    ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    CSshTunnel::StopAll();
    CDbSession::Reset();
    CDbSession::SetServer(u"192.0.2.1", 9);
    {
        // The reader's own thread opens the tunnel, and ends.
        CRowStream stream(CDbSession::Login(), u"select * from probe",
                          [] { return std::make_unique<CProbeRecord>(); });
        CRowStream::Batch rows;
        // Reading to the end proves that the tunnel was built; leaving the block then destroys the
        // stream.
        ASSERT_EQ(ReadToEnd(stream, rows), CRowStream::State::kDone);
    }
    const pid_t ssh = Tunnel()->SshPid();
    ASSERT_GT(ssh, 1);
    // On Linux a parent-death signal follows the thread that started the child and not the whole
    // process. An ssh bound that way to the reader's thread would die in this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(ProcessGone(ssh));
    EXPECT_TRUE(CDbSession::Current().IsConnected());
    // The session's own connection joins the ssh that the reader started.
    EXPECT_EQ(Tunnel()->SshPid(), ssh);
}

// A start still waiting for ssh (here for a passphrase that never comes) gives up as soon as the
// tunnel is stopped; a tunnel that somebody claims is not ended by a stop of the unused, and is
// once the last claim is dropped.
TEST_F(SshTunnelTest, AStopEndsAStartUnderWayAndOnlyAnUnclaimedTunnelIsEndedAsUnused) {
    WriteConfig(server_.PassphraseKeyFile());
    const std::filesystem::path ask = home_.Path() / "askpass";
    std::ofstream(ask) << "#!/bin/sh\nsleep 30\n";
    std::filesystem::permissions(ask, std::filesystem::perms::owner_all);
    struct AskPassReset {
        ~AskPassReset() { CSshTunnel::SetAskPassProgram({}); }
    } reset;
    CSshTunnel::SetAskPassProgram(ask.string());
    const std::shared_ptr<CSshTunnel> tunnel = Tunnel();
    ASSERT_TRUE(tunnel != nullptr);
    std::optional<std::string> started;
    std::chrono::steady_clock::duration waited{};
    std::thread start([&] {
        const auto begun = std::chrono::steady_clock::now();
        started = tunnel->Ensure(10);
        waited = std::chrono::steady_clock::now() - begun;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tunnel->Stop();
    start.join();
    EXPECT_FALSE(started);
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(tunnel->SshPid(), -1);

    CSshTunnel::SetAskPassProgram({});
    WriteConfig(server_.ClientKeyFile());
    tunnel->Claim();
    ASSERT_TRUE(tunnel->Ensure(10, true)) << tunnel->Failure().text;
    const pid_t ssh = tunnel->SshPid();
    ASSERT_GT(ssh, 1);
    tunnel->StopUnlessClaimed();
    EXPECT_EQ(tunnel->SshPid(), ssh);
    tunnel->Unclaim();
    tunnel->StopUnlessClaimed();
    EXPECT_EQ(tunnel->SshPid(), -1);
    EXPECT_TRUE(WaitUntilGone(ssh));
    // Unclaimed, a start ahead starts nothing.
    EXPECT_FALSE(tunnel->Ensure(10, true));
    EXPECT_EQ(tunnel->SshPid(), -1);
}

}  // namespace
