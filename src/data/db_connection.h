#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/busy_scope.h"
#include "data/db_connect_options.h"
#include "data/db_login.h"
#include "data/db_result.h"
#include "data/link_protection.h"
#include "data/record.h"
#include "data/record_list.h"
#include "data/ssh_failure.h"
#include "data/statement_waiter.h"

struct st_mysql;

// One client connection to the site database. Connects at construction and never throws:
// IsConnected tells the outcome, and every operation on a connection that failed to connect
// reports failure without touching the library.
//
// A link that the server drops (a restart, its idle time-out, a killed thread, a network cut) is
// closed and reopened by the next statement. A read that failed that way is sent once more on
// the new link; a write never is: before a write the link is checked and replaced when the server
// has already closed it, so only a link lost during the write itself fails the write.
class CDbConnection {
  public:
    CDbConnection(std::u16string_view host, std::u16string_view database,
                  std::u16string_view account, std::u16string_view password, int port,
                  CDbConnectOptions options = {});
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;
    virtual ~CDbConnection();

    // Why the last connect failed; kNone once connected.
    enum class ConnectFailure {
        kNone,
        kUnreachable,     // no server answered at the host and port
        kNoDatabase,      // the server has no such database
        kAccountRefused,  // the server refused the database account or its password
        kTls,             // no encrypted link as the TLS setting demands (or its check failed)
        kTunnel,          // the SSH tunnel could not carry the link: TunnelFailure tells why
        kNotReady,        // the server is a cluster node that takes no part in the cluster now
        kOther,           // anything else: the failure text tells
    };

    bool IsConnected() const { return connected_; }
    ConnectFailure LastConnectFailure() const { return failure_; }
    // The client library's or the server's own text for the last connect failure; empty once
    // connected, and when the console itself refused the link (a server without TLS where TLS
    // is required).
    const std::string& FailureText() const { return failure_text_; }
    // The server's (or the client library's) error number of the last failed connect.
    unsigned ConnectError() const { return connect_error_; }
    // Why the SSH tunnel failed, when LastConnectFailure is kTunnel.
    const CSshFailure& TunnelFailure() const { return tunnel_failure_; }
    const std::u16string& Host() const { return host_; }
    // What this connection logs in with, to open another beside it.
    CDbLogin Login() const;
    int Port() const { return port_; }
    // The TLS cipher of the link, empty when it is in clear text or closed.
    std::string Cipher() const;
    // Whether the link goes to another machine, found when it was opened (IsRemoteLink).
    bool IsRemote() const { return remote_; }
    // The cipher, the remoteness and the host of the link; meaningful while connected. A link
    // through the SSH tunnel without TLS of its own is encrypted by SSH, and says so.
    CLinkProtection Protection() const {
        const std::string cipher = Cipher();
        return CLinkProtection{cipher.empty() && options_.tunnel ? "SSH" : cipher, remote_, host_};
    }
    // The link's socket, -1 when it is closed. Only for shutting the link down from another thread
    // (CRowStream): the connection keeps owning it.
    int Socket() const;
    // The character set the connection talks in: "utf8mb4", or "utf8" on a server without it.
    const std::string& CharacterSet() const { return character_set_; }

    // Opens the link again when it is closed (lost, or never opened). True when connected.
    bool Reconnect();
    // The password the next connect logs in with (the account's was changed).
    void SetPassword(std::u16string_view password) { password_.assign(password); }
    // Told when a reconnect begins (true) and when it is over (false).
    void SetReconnectObserver(std::function<void(bool starting)> observer) {
        reconnect_observer_ = std::move(observer);
    }

    // A streamed result, or an empty one when not connected or the statement was rejected.
    CDbResult Query(std::u16string_view statement);
    // A link opened with defer_session_setup: true until FinishSetup (or another statement) has
    // settled its set-up.
    bool SetupDeferred() const { return setup_pending_; }
    // The first statement of such a link, sent before its set-up: it must not depend on the
    // session's mode (no escaped text: hexadecimal literals only).
    CDbResult QueryBeforeSetup(std::u16string_view statement);
    // Settles the deferred set-up: runs it when needed (false when it then fails), and from now
    // on the link, and any opened again, is set up as usual.
    bool FinishSetup(bool needed);
    // True when the server took the statement (Write is kDone).
    bool Execute(std::u16string_view statement);
    // How a write ended. Only a taken, refused or unsent write has a known outcome: one whose
    // answer never came may have been carried out by the server, and only reading the row again
    // tells.
    enum class WriteResult {
        kDone,        // the server took it
        kRefused,     // the server refused it (LastError tells why)
        kNoLink,      // no link to send it on (the server cannot be reached): nothing was written
        kNotSent,     // the link broke as the statement was handed to it: nothing was written
        kAnswerLost,  // the link broke after it was sent; the next statement opens a new link
        kNoAnswer,    // it was sent and the server did not answer within the read time-out, or
                      // the operator gave up waiting: the server may still be busy with it
    };
    // The link is pinged first (unless it answered just now), so that a write is not sent on a
    // link the server closed while it was idle; a write that checks its own outcome
    // (CGuardedWrite) goes without the ping, and is sent again when it was not carried out.
    enum class LinkCheck { kPing, kNone };
    WriteResult Write(std::u16string_view statement, LinkCheck check = LinkCheck::kPing);
    // The error number of the last statement that failed (0 after one that went through).
    unsigned LastError() const { return last_error_; }
    // The server's or the client library's text for it.
    const std::string& LastErrorText() const { return last_error_text_; }
    // True when the last statement was given up because the server sent nothing back within the
    // read time-out. The link is closed like a dropped one, but the server is there and stalled:
    // sending the statement again on a new link would only make the operator wait twice.
    bool TimedOut() const { return timed_out_; }
    // Rows the last statement matched (an update that changes nothing still counts the rows it
    // found); 0 when not connected.
    std::uint64_t AffectedRows() const;
    int InsertId() const;
    // Tick of the last statement that reached the server, or of the connect. A connection that
    // failed to connect counts its creation time, so the idle rule releases it like any other.
    std::uint32_t LastActivity() const { return last_activity_; }
    // A link that answered this recently (a save's own read of the row, just before its write) and
    // whose socket shows nothing from the other end is taken as alive: the write goes without a
    // ping first. Any other is pinged, so that a link the server (or a tunnel) closed is replaced
    // before the write, never after.
    static constexpr std::chrono::milliseconds kAnsweredLately{1000};
    void Close();

    // Record operations.
    enum class Lookup {
        kFound,    // the record holds the row
        kMissing,  // the server answered: no such row
        kFailed,   // the row could not be read (no connection, a refused or broken statement)
    };
    // Fills the record from the first row of its select; the record is unchanged unless found.
    Lookup FindRecord(CRecord& record);
    // The same with a statement of the caller's (a check the server works out for one row).
    Lookup FindRow(std::u16string_view statement, CRecord& row);
    bool LoadRecord(CRecord& record) { return FindRecord(record) == Lookup::kFound; }
    template <typename Record>
    bool LoadRecordList(std::u16string_view statement, CRecordList<Record>& list);
    // Hands each row, as a record of the table class, to visit while the rows stream in, so a
    // caller that keeps only what it shows never holds the whole list. False when the statement
    // failed (visit is then never called) or when the rows stopped before their end (the link
    // broke): the rows visited are then not the whole result.
    template <typename Record, typename Visit>
    bool ForEachRecord(std::u16string_view statement, Visit&& visit);
    // While the history records (CHistoryRecorder), each of them also writes its entry: the
    // row as stored just before the statement is the old value, the record the new one.
    bool InsertRecord(const CRecord& record);
    // before: the row as the caller just read it, which the history then takes instead of
    // reading it once more.
    bool UpdateRecord(const CRecord& record, const CRecord* before = nullptr);
    bool DeleteRecord(const CRecord& record);
    // The row the record's select finds by its key, as plain columns; nothing when the record
    // has no key, or the row is missing or cannot be read.
    std::optional<CRecord> ReadStoredRow(const CRecord& record);

    // Called by a result that stopped with an error: a lost link is closed.
    void NoteFailure(unsigned error);
    // Closes the link as lost, so that the next statement opens it again instead of trying a link
    // to a server that is gone (another link to it just failed).
    void MarkLost();

  private:
    enum class Sent { kOk, kRejected, kLinkLost, kTimedOut, kCancelled };

    // Opens a link to the server in use, or, when it does not answer or takes no part in its
    // cluster, to the site's next server (CDbConnectOptions::servers), each tried once.
    bool Open();
    // Opens a link to host_ and port_.
    bool OpenNode();
    // Character set and session mode, right after the handshake.
    bool PrepareSession();
    bool ExecuteRaw(const std::string& bytes);
    // True when the server answered the check; a closed link is reopened.
    bool EnsureLinkAlive();
    // True when the server has just answered and the socket holds no sign of the other end
    // closing it (looked at locally, no round trip).
    bool AnsweredLately() const;
    // True when the last statement's wait lasted the whole read time-out.
    bool WaitedOutReadTimeout() const;
    bool ExecuteNonEmpty(const std::u16string& statement);
    // then runs in the same wait, right after a statement the server accepted (a read's first
    // row). A cancelled statement leaves the link open for the caller to free what it holds of it.
    Sent Send(std::u16string_view statement,
              CStatementWaiter::Kind kind = CStatementWaiter::Kind::kRead,
              const std::function<void()>& then = {});
    // Runs a blocking call of the client library on the link through the waiter. False when the
    // operator cancelled it (the link's socket is shut down, so the call ends at once): the server
    // is told to end the connection, and the caller frees what it holds of the link and closes it
    // with MarkLost, so that the next statement opens a new one.
    bool WaitOnLink(CStatementWaiter::Kind kind, const std::function<void()>& work);

    std::u16string host_;
    // The site's servers: the one given first, then the others in their order; node_ is the one
    // in use.
    std::vector<CDbEndpoint> nodes_;
    // Through SshHost, the tunnel to each of them.
    std::vector<std::shared_ptr<CSshTunnel>> node_tunnels_;
    std::size_t node_ = 0;
    std::u16string database_;
    std::u16string account_;
    std::u16string password_;
    unsigned connect_error_ = 0;
    int port_ = 0;
    CDbConnectOptions options_;
    struct st_mysql* handle_ = nullptr;
    bool connected_ = false;
    // Set when an open link broke: the next statement reconnects.
    bool lost_ = false;
    // The set-up statement has not run yet (defer_session_setup), and a statement is being sent
    // before it on purpose.
    bool setup_pending_ = false;
    bool before_setup_ = false;
    bool remote_ = false;
    ConnectFailure failure_ = ConnectFailure::kNone;
    std::string failure_text_;
    CSshFailure tunnel_failure_;
    std::string character_set_;
    std::uint32_t last_activity_ = 0;
    // When the server last answered on this link (steady clock; never: a ping is due).
    std::chrono::steady_clock::time_point answered_at_{};
    std::function<void(bool)> reconnect_observer_;
    unsigned last_error_ = 0;
    std::string last_error_text_;
    bool timed_out_ = false;
    // How long the last statement waited for the server.
    std::chrono::steady_clock::duration last_wait_{};
    // Set when the last wait on the link was not run at all.
    bool wait_refused_ = false;
};

template <typename Record, typename Visit>
bool CDbConnection::ForEachRecord(std::u16string_view statement, Visit&& visit) {
    const CBusyScope busy;
    CDbResult result = Query(statement);
    if (!result) {
        return false;
    }
    // One working record serves every row: each row overwrites the columns of the result.
    Record working;
    while (result.FillNext(working)) {
        visit(static_cast<const Record&>(working));
    }
    const unsigned error = result.Error();
    if (error != 0) {
        // The result goes before the link it reads from may be closed.
        result.Release();
        NoteFailure(error);
        return false;
    }
    return true;
}

template <typename Record>
bool CDbConnection::LoadRecordList(std::u16string_view statement, CRecordList<Record>& list) {
    return ForEachRecord<Record>(statement, [&list](const Record& row) { list.push_back(row); });
}
