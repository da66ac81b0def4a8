/*
 * Checks, on fixed strings alone, how ssh's log text becomes a failure cause and how the host and
 * database settings become an ssh target. FromSshLog gets a whole log and returns the cause, plus
 * key details when a host key changed. Parse takes the host first and the database address second,
 * and gives an empty result for anything it refuses. An accepted target then builds its forward
 * address and the escaped -L argument.
 */
#include <gtest/gtest.h>

#include "data/ssh_failure.h"
#include "data/ssh_target.h"

namespace {

TEST(SshFailure, NamesTheCauseFromWhatSshSaid) {
    using enum CSshFailure::Cause;
    // A single phrase does not settle the cause: "Connection refused" means an unreachable host
    // after "connect to host", but a refused database after "channel 2: open failed". An empty log
    // is kNone, while unrecognised text is kOther.
    const struct {
        const char* log;
        CSshFailure::Cause cause;
    } cases[] = {
        {"ssh: connect to host 127.0.0.1 port 9: Connection refused\r\n", kUnreachable},
        {"ssh: Could not resolve hostname nowhere.invalid: Name or service not known\r\n",
         kUnreachable},
        {"ssh: connect to host 192.0.2.1 port 22: Connection timed out\r\n", kUnreachable},
        {"root@127.0.0.1: Permission denied (publickey).\r\n", kAuthRefused},
        {"No ED25519 host key is known for [127.0.0.1]:4022 and you have requested strict "
         "checking.\r\nHost key verification failed.\r\n",
         kHostKeyUnknown},
        {"channel 2: open failed: administratively prohibited: open failed\r\n", kForwardRefused},
        {"channel 2: open failed: connect failed: Connection refused\r\n", kDatabaseRefused},
        {"", kNone},
        {"something new\n", kOther},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(CSshFailure::FromSshLog(example.log).cause, example.cause) << example.log;
    }
}

TEST(SshFailure, AChangedHostKeyKeepsTheOfferedFingerprintAndWhereTheOldKeyStands) {
    // The last line also ends the log of an unknown key, so the warning above it has to decide the
    // cause.
    const CSshFailure failure = CSshFailure::FromSshLog(
        "@    WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED!     @\r\n"
        "The fingerprint for the ED25519 key sent by the remote host is\r\n"
        "SHA256:Z9loOwZ+8Xvh68K0uWJ6yftg1TogZd6Ao0k3vf/TiFI.\r\n"
        "Offending ED25519 key in /tmp/home/.ssh/known_hosts:3\r\n"
        "  remove with:\r\n"
        "Host key verification failed.\r\n");
    EXPECT_EQ(failure.cause, CSshFailure::Cause::kHostKeyChanged);
    // The full stop that ends ssh's sentence is not part of the fingerprint.
    EXPECT_EQ(failure.offered_fingerprint, "SHA256:Z9loOwZ+8Xvh68K0uWJ6yftg1TogZd6Ao0k3vf/TiFI");
    EXPECT_EQ(failure.known_key_place, "/tmp/home/.ssh/known_hosts:3");
}

TEST(SshTarget, TakesTheFormsOfSshHostAndRefusesWhatSshWouldReadAsAnOption) {
    const auto alias = CSshTarget::Parse("fansite", "");
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->destination, "fansite");
    // Port 0 means the setting named none.
    EXPECT_EQ(alias->port, 0);
    EXPECT_EQ(alias->ForwardTarget(), "127.0.0.1:3306");

    // Blanks around the host are dropped, while one inside it, as in "web host" below, is refused.
    const auto full = CSshTarget::Parse(" admin@web.example.org:2222 ", "db.internal:3307");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->destination, "admin@web.example.org");
    EXPECT_EQ(full->port, 2222);
    EXPECT_EQ(full->ForwardTarget(), "db.internal:3307");

    const auto v6 = CSshTarget::Parse("[2001:db8::1]:22", "[::1]:3306");
    ASSERT_TRUE(v6);
    // Brackets only keep the address's colons apart from the port, so the destination loses them;
    // the forward address keeps them.
    EXPECT_EQ(v6->destination, "2001:db8::1");
    EXPECT_EQ(v6->ForwardTarget(), "[::1]:3306");

    const auto socket = CSshTarget::Parse("web", "/run/mysqld/mysqld.sock");
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->ForwardTarget(), "/run/mysqld/mysqld.sock");

    // Ports 0 and 99999 lie outside 1 to 65535, and a dash is refused even after "user@".
    for (const char* bad : {"", "-oProxyCommand=evil", "web host", "web:0", "web:99999", "web:x",
                            "@web", "user@-oX"}) {
        EXPECT_FALSE(CSshTarget::Parse(bad, "")) << bad;
    }
    EXPECT_FALSE(CSshTarget::Parse("web", "db:port"));
    EXPECT_FALSE(CSshTarget::Parse("web", "-db:3306"));
    // ssh would put its environment's value there.
    EXPECT_FALSE(CSshTarget::Parse("web", "/run/${HOME}/db.sock"));
}

// ssh reads -L as fields split at ":", with a backslash escaping the next character: a socket
// path of either end is escaped, a host and port are not.
TEST(SshTarget, TheForwardArgumentEscapesTheSocketPathsOfBothEnds) {
    const struct {
        const char* database;
        const char* local;
        // The local path comes first here. In the last case /tmp/a:b\c/db becomes /tmp/a\:b\\c/db,
        // so the only bare colon left is the separator.
        const char* argument;
    } cases[] = {
        {"", "/run/user/0/venlora-ssh-a/db", "/run/user/0/venlora-ssh-a/db:127.0.0.1:3306"},
        {"[::1]:3307", "/tmp/x/db", "/tmp/x/db:[::1]:3307"},
        {"/run/mysqld/mysqld.sock", "/tmp/x/db", "/tmp/x/db:/run/mysqld/mysqld.sock"},
        {"/srv/db:1/my\\sql.sock", "/tmp/a:b\\c/db",
         "/tmp/a\\:b\\\\c/db:/srv/db\\:1/my\\\\sql.sock"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.database);
        const auto target = CSshTarget::Parse("web", example.database);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->ForwardArgument(example.local), example.argument);
    }
}

}  // namespace
