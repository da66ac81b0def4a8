#include "data/db_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

#include "data/history_recorder.h"
#include "data/link_peer.h"
#include "data/server_kill.h"
#include "data/ssh_tunnel.h"
#include "data/tick_clock.h"
#include "data/utf.h"

namespace {

// A Galera node outside the cluster's primary component answers every statement with this, and
// carries none of them out: the link is left for the site's next server.
bool IsNotReady(unsigned error) {
    return error == ER_UNKNOWN_COM_ERROR;
}

// Errors after which the link is unusable: the server went away or dropped us, the answer timed
// out, the encrypted link broke (on an open link the TLS layer reports the server's close as its
// own error), or the server killed the connection's thread (1927) or timed it out for inactivity
// (4031).
bool IsLinkError(unsigned error) {
    return error == CR_SERVER_GONE_ERROR || error == CR_SERVER_LOST ||
           error == CR_SERVER_LOST_EXTENDED || error == CR_SSL_CONNECTION_ERROR || error == 1927 ||
           error == 4031 || IsNotReady(error);
}

// What a failed connect's error number says about its cause.
CDbConnection::ConnectFailure ClassifyConnectError(unsigned error) {
    using Failure = CDbConnection::ConnectFailure;
    switch (error) {
        case CR_CONNECTION_ERROR:
        case CR_CONN_HOST_ERROR:
        case CR_IPSOCK_ERROR:
        case CR_UNKNOWN_HOST:
        case CR_SERVER_GONE_ERROR:
        case CR_SERVER_LOST:
        case CR_SERVER_LOST_EXTENDED:
        case CR_SERVER_HANDSHAKE_ERR:
        case ER_SERVER_SHUTDOWN:
            return Failure::kUnreachable;
        case ER_BAD_DB_ERROR:
            return Failure::kNoDatabase;
        case ER_UNKNOWN_COM_ERROR:
            return Failure::kNotReady;
        case ER_DBACCESS_DENIED_ERROR:
        case ER_ACCESS_DENIED_ERROR:
        case ER_HOST_IS_BLOCKED:
        case ER_HOST_NOT_PRIVILEGED:
        case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
        case ER_MUST_CHANGE_PASSWORD_LOGIN:
        case ER_ACCOUNT_HAS_BEEN_LOCKED:
            return Failure::kAccountRefused;
        case CR_SSL_CONNECTION_ERROR:
            return Failure::kTls;
        default:
            return Failure::kOther;
    }
}

// The one statement that prepares a session: the character set, and the server's mode without
// NO_BACKSLASH_ESCAPES (the escaping writes "\\" for a backslash) and with STRICT_TRANS_TABLES
// (a text too long for its column is refused, not cut). The mode is worked out by the server from
// its own, so that setting it costs no round trip of its own. On a Galera cluster reads are made
// causal (wsrep_sync_wait): a read on any node waits for the writes the cluster has taken, so a
// list read right after a save (through the readers' link, maybe on another node) shows it; on a
// server that is no cluster node the value does nothing. A server without the variable (not
// MariaDB) is prepared without it.
std::string SessionSetup(const std::string& character_set, bool causal_reads) {
    return "SET NAMES '" + character_set +
           "', SESSION sql_mode = CONCAT_WS(',', 'STRICT_TRANS_TABLES', NULLIF(TRIM(BOTH ',' FROM "
           "REPLACE(REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','), "
           "',STRICT_TRANS_TABLES,', ',')), ''))" +
           std::string(causal_reads ? ", SESSION wsrep_sync_wait = 1" : "");
}

}  // namespace

CDbConnection::CDbConnection(std::u16string_view host, std::u16string_view database,
                             std::u16string_view account, std::u16string_view password, int port,
                             CDbConnectOptions options)
    : host_(host),
      database_(database),
      account_(account),
      password_(password),
      port_(port),
      options_(std::move(options)),
      last_activity_(CTickClock::Now()) {
    nodes_.push_back(CDbEndpoint{host_, port_});
    node_tunnels_.push_back(options_.tunnel);
    for (std::size_t i = 0; i < options_.servers.size(); ++i) {
        const CDbEndpoint& server = options_.servers[i];
        if (options_.tunnel) {
            // Addresses as the SSH host sees them: one tunnel each (the same target, the same
            // tunnel, is not tried twice).
            const std::shared_ptr<CSshTunnel> tunnel =
                i < options_.server_tunnels.size() ? options_.server_tunnels[i] : nullptr;
            if (tunnel && std::find(node_tunnels_.begin(), node_tunnels_.end(), tunnel) ==
                              node_tunnels_.end()) {
                nodes_.push_back(server);
                node_tunnels_.push_back(tunnel);
            }
        } else if (std::find(nodes_.begin(), nodes_.end(), server) == nodes_.end()) {
            nodes_.push_back(server);
            node_tunnels_.push_back(nullptr);
        }
    }
    Open();
}

CDbConnection::~CDbConnection() {
    Close();
}

bool CDbConnection::Open() {
    const std::size_t count = options_.tunnel_setting_bad ? 1 : nodes_.size();
    for (std::size_t tried = 0; tried < count; ++tried) {
        const std::size_t node = (node_ + tried) % nodes_.size();
        host_ = nodes_[node].host;
        port_ = nodes_[node].port;
        if (!options_.tunnel_setting_bad) {
            options_.tunnel = node_tunnels_[node];
        }
        if (OpenNode()) {
            node_ = node;
            return true;
        }
        // Only a server that did not answer (through SSH: nothing took the link at its address),
        // or takes no part in its cluster, is passed over: a refused account or a missing
        // database is the site's own answer, an SSH host that cannot be reached is the same for
        // every server, and a connect the operator gave up ends the attempt.
        const bool not_there = failure_ == ConnectFailure::kUnreachable ||
                               failure_ == ConnectFailure::kNotReady ||
                               (failure_ == ConnectFailure::kTunnel &&
                                tunnel_failure_.cause == CSshFailure::Cause::kDatabaseRefused);
        if (!not_there) {
            break;
        }
    }
    return false;
}

bool CDbConnection::OpenNode() {
    const CBusyScope busy;
    failure_ = ConnectFailure::kOther;
    connect_error_ = 0;
    setup_pending_ = false;
    failure_text_.clear();
    tunnel_failure_ = CSshFailure{};
    // Through an SSH tunnel the link goes to the tunnel's socket; a tunnel that ended is started
    // again here.
    std::optional<std::string> tunnel_socket;
    if (options_.tunnel_setting_bad || options_.tunnel) {
        if (options_.tunnel) {
            // Starting ssh waits on the network as a connect does: through the waiter, so the
            // window answers and the operator can give it up (ssh then goes on by itself).
            auto ensured = std::make_shared<std::optional<std::string>>();
            CStatementWaiter::Request start;
            start.kind = CStatementWaiter::Kind::kConnect;
            start.detail = host_;
            start.may_leave_running = true;
            start.work = [ensured, tunnel = options_.tunnel,
                          timeout = options_.connect_timeout_seconds] {
                *ensured = tunnel->Ensure(timeout);
            };
            if (CStatementWaiter::Run(start) != CStatementWaiter::Outcome::kDone) {
                return false;
            }
            tunnel_socket = *ensured;
        }
        if (!tunnel_socket) {
            failure_ = ConnectFailure::kTunnel;
            if (options_.tunnel) {
                tunnel_failure_ = options_.tunnel->Failure();
            } else {
                tunnel_failure_.cause = CSshFailure::Cause::kBadSetting;
            }
            failure_text_ = tunnel_failure_.text;
            return false;
        }
    }
    handle_ = mysql_init(nullptr);
    if (handle_ == nullptr) {
        return false;
    }
    mysql_options(handle_, MYSQL_OPT_CONNECT_TIMEOUT, &options_.connect_timeout_seconds);
    mysql_options(handle_, MYSQL_OPT_READ_TIMEOUT, &options_.read_timeout_seconds);
    mysql_options(handle_, MYSQL_OPT_WRITE_TIMEOUT, &options_.write_timeout_seconds);
    if (tunnel_socket) {
        const unsigned protocol = MYSQL_PROTOCOL_SOCKET;
        mysql_options(handle_, MYSQL_OPT_PROTOCOL, &protocol);
    } else if (port_ > 0) {
        // A typed port means that port: "localhost" would otherwise go to the local socket.
        const unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_options(handle_, MYSQL_OPT_PROTOCOL, &protocol);
    }
    // The character set goes with the handshake, so the set-up statement is the only one sent.
    mysql_options(handle_, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const my_bool yes = 1;
    const char* ca = options_.ca_file.empty() ? nullptr : options_.ca_file.c_str();
    switch (options_.tls) {
        case CDbConnectOptions::Tls::kOff:
            break;
        case CDbConnectOptions::Tls::kPreferred:
            mysql_ssl_set(handle_, nullptr, nullptr, ca, nullptr, nullptr);
            break;
        case CDbConnectOptions::Tls::kVerify:
            mysql_options(handle_, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
            [[fallthrough]];
        case CDbConnectOptions::Tls::kRequired:
            mysql_ssl_set(handle_, nullptr, nullptr, ca, nullptr, nullptr);
            mysql_options(handle_, MYSQL_OPT_SSL_ENFORCE, &yes);
            break;
    }
    const std::string host_bytes = ToNarrow(host_);
    const std::string account_bytes = ToNarrow(account_);
    const std::string password_bytes = ToNarrow(password_);
    const std::string database_bytes = ToNarrow(database_);
    const bool must_encrypt = options_.tls == CDbConnectOptions::Tls::kRequired ||
                              options_.tls == CDbConnectOptions::Tls::kVerify;
    // The handshake runs through the waiter on a handle of its own: a connect the operator
    // cancels cannot be cut short, and is left to end on its own with the handle it took.
    struct Attempt {
        MYSQL* handle = nullptr;
        bool connected = false;
        unsigned error = 0;
        std::string error_text;
        ~Attempt() {
            if (handle != nullptr) {
                mysql_close(handle);
            }
        }
    };
    const auto attempt = std::make_shared<Attempt>();
    attempt->handle = std::exchange(handle_, nullptr);
    CStatementWaiter::Request request;
    request.kind = CStatementWaiter::Kind::kConnect;
    request.detail = host_;
    request.may_leave_running = true;
    request.work = [attempt, host_bytes, account_bytes, password_bytes, database_bytes,
                    tunnel_socket, port = static_cast<unsigned>(port_)] {
        attempt->connected =
            mysql_real_connect(attempt->handle, tunnel_socket ? "localhost" : host_bytes.c_str(),
                               account_bytes.c_str(), password_bytes.c_str(),
                               database_bytes.c_str(), tunnel_socket ? 0U : port,
                               tunnel_socket ? tunnel_socket->c_str() : nullptr,
                               CLIENT_FOUND_ROWS) != nullptr;
        if (!attempt->connected) {
            attempt->error = mysql_errno(attempt->handle);
            attempt->error_text = mysql_error(attempt->handle);
        }
    };
    if (CStatementWaiter::Run(request) != CStatementWaiter::Outcome::kDone) {
        return false;
    }
    handle_ = std::exchange(attempt->handle, nullptr);
    bool opened = false;
    if (!attempt->connected) {
        failure_ = ClassifyConnectError(attempt->error);
        connect_error_ = attempt->error;
        failure_text_ = attempt->error_text;
        if (tunnel_socket && failure_ == ConnectFailure::kUnreachable) {
            // The far end of the tunnel: ssh tells whether the forwarding or the database refused.
            tunnel_failure_ = options_.tunnel->Explain();
            if (tunnel_failure_.cause != CSshFailure::Cause::kNone) {
                failure_ = ConnectFailure::kTunnel;
            }
        }
    } else if (must_encrypt && mysql_get_ssl_cipher(handle_) == nullptr) {
        // The client library lets a server without TLS through in required mode.
        failure_ = ConnectFailure::kTls;
    } else if (options_.defer_session_setup &&
               std::string_view(mysql_character_set_name(handle_)) == "utf8mb4") {
        // The handshake took utf8mb4: the first statement may go before the set-up.
        character_set_ = "utf8mb4";
        setup_pending_ = true;
        opened = true;
    } else if (bool prepared = false;
               !WaitOnLink(CStatementWaiter::Kind::kConnect,
                           [this, &prepared] { prepared = PrepareSession(); }) ||
               !prepared) {
        failure_text_ = mysql_error(handle_);
        if (IsNotReady(mysql_errno(handle_))) {
            failure_ = ConnectFailure::kNotReady;
        }
    } else {
        opened = true;
    }
    if (!opened) {
        mysql_close(handle_);
        handle_ = nullptr;
        return false;
    }
    failure_ = ConnectFailure::kNone;
    remote_ = IsRemoteLink(static_cast<int>(mysql_get_socket(handle_)));
    last_activity_ = CTickClock::Now();
    answered_at_ = std::chrono::steady_clock::now();
    connected_ = true;
    lost_ = false;
    return true;
}

bool CDbConnection::PrepareSession() {
    // utf8mb4, so that characters outside the Basic Multilingual Plane survive a round trip. The
    // handshake already asked for it (Open); the statement makes sure of it and sets the mode.
    character_set_ = "utf8mb4";
    bool causal = true;
    if (ExecuteRaw(SessionSetup(character_set_, causal))) {
        return true;
    }
    if (mysql_errno(handle_) == ER_UNKNOWN_SYSTEM_VARIABLE) {
        causal = false;
        if (ExecuteRaw(SessionSetup(character_set_, causal))) {
            return true;
        }
    }
    if (mysql_errno(handle_) != ER_UNKNOWN_CHARACTER_SET) {
        return false;
    }
    character_set_ = "utf8";
    if (mysql_set_character_set(handle_, "utf8") != 0 ||
        !ExecuteRaw(SessionSetup(character_set_, causal))) {
        std::cerr << "venlora: the database server offers neither utf8mb4 nor utf8; "
                     "not using this connection\n";
        return false;
    }
    std::cerr << "venlora: the database server refused utf8mb4; using utf8, so characters "
                 "outside the Basic Multilingual Plane cannot be stored\n";
    return true;
}

bool CDbConnection::ExecuteRaw(const std::string& bytes) {
    return mysql_real_query(handle_, bytes.data(), bytes.size()) == 0;
}

void CDbConnection::Close() {
    if (handle_ != nullptr) {
        mysql_close(handle_);
        handle_ = nullptr;
    }
    connected_ = false;
}

bool CDbConnection::Reconnect() {
    if (connected_) {
        return true;
    }
    Close();
    if (reconnect_observer_) {
        reconnect_observer_(true);
    }
    const bool opened = Open();
    if (!opened) {
        // Still lost: the next statement tries once more.
        lost_ = true;
    }
    if (reconnect_observer_) {
        reconnect_observer_(false);
    }
    return opened;
}

void CDbConnection::NoteFailure(unsigned error) {
    if (IsLinkError(error)) {
        Close();
        lost_ = true;
    }
    if (IsNotReady(error) && nodes_.size() > 1) {
        // The next link goes to the next server first.
        node_ = (node_ + 1) % nodes_.size();
    }
}

void CDbConnection::MarkLost() {
    if (connected_) {
        Close();
        lost_ = true;
    }
}

CDbLogin CDbConnection::Login() const {
    // Another link of the session goes to the server in use first, then on in the same order.
    CDbConnectOptions options = options_;
    options.servers.clear();
    options.server_tunnels.clear();
    if (!options.tunnel_setting_bad) {
        options.tunnel = node_tunnels_[node_];
    }
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        const std::size_t node = (node_ + i) % nodes_.size();
        options.servers.push_back(nodes_[node]);
        if (node_tunnels_[node]) {
            options.server_tunnels.push_back(node_tunnels_[node]);
        }
    }
    return CDbLogin{nodes_[node_].host, database_,          account_,
                    password_,          nodes_[node_].port, options};
}

int CDbConnection::Socket() const {
    return connected_ && handle_ != nullptr ? static_cast<int>(mysql_get_socket(handle_)) : -1;
}

std::string CDbConnection::Cipher() const {
    if (!connected_ || handle_ == nullptr) {
        return {};
    }
    const char* cipher = mysql_get_ssl_cipher(handle_);
    return cipher != nullptr ? cipher : "";
}

bool CDbConnection::WaitOnLink(CStatementWaiter::Kind kind, const std::function<void()>& work) {
    // Also while the link is being set up, before it counts as connected.
    const int socket = handle_ != nullptr ? static_cast<int>(mysql_get_socket(handle_)) : -1;
    CStatementWaiter::Request request;
    request.kind = kind;
    request.work = work;
    request.cancel = [socket] {
        if (socket >= 0) {
            ::shutdown(socket, SHUT_RDWR);
        }
    };
    const unsigned long thread_id = handle_ != nullptr ? mysql_thread_id(handle_) : 0;
    wait_refused_ = false;
    switch (CStatementWaiter::Run(request)) {
        case CStatementWaiter::Outcome::kDone:
            return true;
        case CStatementWaiter::Outcome::kCancelled:
            KillOnServer(Login(), thread_id);
            return false;
        case CStatementWaiter::Outcome::kRefused:
            wait_refused_ = true;
            return false;
    }
    return false;
}

CDbConnection::Sent CDbConnection::Send(std::u16string_view statement, CStatementWaiter::Kind kind,
                                        const std::function<void()>& then) {
    if (!connected_ || handle_ == nullptr) {
        last_error_ = CR_SERVER_GONE_ERROR;
        return Sent::kLinkLost;
    }
    // Nothing but the statement meant for it goes before a deferred set-up.
    if (setup_pending_ && !before_setup_ && !FinishSetup(true)) {
        return Sent::kLinkLost;
    }
    const std::size_t length = EncodeUtf8(statement.data(), statement.size(), nullptr, 0);
    std::string bytes(length, '\0');
    EncodeUtf8(statement.data(), statement.size(), bytes.data(), bytes.size());
    const CBusyScope busy;
    timed_out_ = false;
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    const bool ran = WaitOnLink(kind, [this, &bytes, &status, &then] {
        status = mysql_real_query(handle_, bytes.data(), bytes.size());
        if (status == 0 && then) {
            then();
        }
    });
    last_wait_ = std::chrono::steady_clock::now() - started;
    if (!ran) {
        return Sent::kCancelled;
    }
    if (status == 0) {
        last_error_ = 0;
        last_activity_ = CTickClock::Now();
        answered_at_ = std::chrono::steady_clock::now();
        return Sent::kOk;
    }
    const unsigned error = mysql_errno(handle_);
    last_error_ = error;
    last_error_text_ = mysql_error(handle_);
    if (!IsLinkError(error)) {
        // The server answered, if only to refuse: the link is in use.
        last_activity_ = CTickClock::Now();
        answered_at_ = std::chrono::steady_clock::now();
        return Sent::kRejected;
    }
    NoteFailure(error);
    // A server that stopped answering is not asked again at once: that would double the wait.
    timed_out_ = WaitedOutReadTimeout();
    return timed_out_ ? Sent::kTimedOut : Sent::kLinkLost;
}

bool CDbConnection::WaitedOutReadTimeout() const {
    return last_wait_ >= std::chrono::seconds(options_.read_timeout_seconds);
}

CDbResult CDbConnection::QueryBeforeSetup(std::u16string_view statement) {
    before_setup_ = setup_pending_;
    CDbResult result = Query(statement);
    before_setup_ = false;
    return result;
}

bool CDbConnection::FinishSetup(bool needed) {
    const bool pending = std::exchange(setup_pending_, false);
    options_.defer_session_setup = false;
    if (!pending || !needed || !connected_ || handle_ == nullptr) {
        return connected_;
    }
    bool prepared = false;
    if (!WaitOnLink(CStatementWaiter::Kind::kConnect,
                    [this, &prepared] { prepared = PrepareSession(); }) ||
        !prepared) {
        // A link left without its set-up is not used: the next statement opens a new one.
        last_error_ = mysql_errno(handle_);
        last_error_text_ = mysql_error(handle_);
        MarkLost();
        return false;
    }
    return true;
}

CDbResult CDbConnection::Query(std::u16string_view statement) {
    const CBusyScope busy;
    if (lost_ && !Reconnect()) {
        return CDbResult();
    }
    // The first row may be long in coming (the server works it out after the columns were sent):
    // it is read ahead in the same wait as the statement; the rest follow at the link's pace.
    CDbResult result;
    unsigned error = 0;
    const auto read_ahead = [this, &result, &error] {
        MYSQL_RES* rows = mysql_use_result(handle_);
        error = rows == nullptr ? mysql_errno(handle_) : 0;
        result = CDbResult(rows, handle_);
        result.ReadAhead();
    };
    const bool was_connected = connected_;
    Sent sent = Send(statement, CStatementWaiter::Kind::kRead, read_ahead);
    // A read is safe to repeat: once, on a new link. One the operator cancelled is not.
    if (sent == Sent::kLinkLost && was_connected && options_.resend_reads && Reconnect()) {
        sent = Send(statement, CStatementWaiter::Kind::kRead, read_ahead);
    }
    if (sent == Sent::kCancelled) {
        // The result goes before its link. A read that was never run leaves the link as it was.
        result.Release();
        if (!wait_refused_) {
            MarkLost();
        }
        return CDbResult();
    }
    if (sent != Sent::kOk) {
        return CDbResult();
    }
    if (error != 0) {
        // The first row, read in the same wait, may be what the server never sent.
        timed_out_ = IsLinkError(error) && WaitedOutReadTimeout();
        NoteFailure(error);
    }
    return result;
}

bool CDbConnection::EnsureLinkAlive() {
    if (lost_) {
        return Reconnect();
    }
    if (!connected_) {
        return false;
    }
    // Over a distant link the ping costs a round trip: not when the server has just answered.
    if (AnsweredLately()) {
        return true;
    }
    const CBusyScope busy;
    int status = 0;
    if (!WaitOnLink(CStatementWaiter::Kind::kWrite,
                    [this, &status] { status = mysql_ping(handle_); })) {
        MarkLost();
        return false;
    }
    if (status == 0) {
        answered_at_ = std::chrono::steady_clock::now();
        return true;
    }
    // The server closed the link while it was idle (a restart, its wait_timeout, a kill).
    NoteFailure(mysql_errno(handle_));
    return lost_ ? Reconnect() : false;
}

bool CDbConnection::AnsweredLately() const {
    if (std::chrono::steady_clock::now() - answered_at_ >= kAnsweredLately) {
        return false;
    }
    // An idle link has nothing to read: anything there (the end of the stream, the error a killed
    // link is sent, a broken socket) or a failed look means the ping decides.
    pollfd entry{};
    entry.fd = Socket();
    entry.events = POLLIN | POLLRDHUP;
    return entry.fd >= 0 && ::poll(&entry, 1, 0) == 0;
}

bool CDbConnection::Execute(std::u16string_view statement) {
    return Write(statement) == WriteResult::kDone;
}

CDbConnection::WriteResult CDbConnection::Write(std::u16string_view statement, LinkCheck check) {
    const CBusyScope busy;
    // A write that cannot tell its own outcome is never sent twice: the link is checked first,
    // and one lost during the write fails it.
    const bool ready =
        check == LinkCheck::kPing ? EnsureLinkAlive() : (!lost_ || Reconnect()) && connected_;
    if (!ready) {
        last_error_ = CR_SERVER_GONE_ERROR;
        return WriteResult::kNoLink;
    }
    switch (Send(statement, CStatementWaiter::Kind::kWrite)) {
        case Sent::kOk:
            break;
        case Sent::kRejected:
            return WriteResult::kRefused;
        case Sent::kLinkLost:
            // The client library says "gone" when it could not hand the statement to the link,
            // "lost" when the link broke while it waited for the answer.
            // A node outside its cluster carried nothing out either.
            return last_error_ == CR_SERVER_GONE_ERROR || IsNotReady(last_error_)
                       ? WriteResult::kNotSent
                       : WriteResult::kAnswerLost;
        case Sent::kTimedOut:
            return WriteResult::kNoAnswer;
        case Sent::kCancelled:
            if (wait_refused_) {
                // Never run: another wait was under way.
                return WriteResult::kNoLink;
            }
            MarkLost();
            return WriteResult::kNoAnswer;
    }
    // A statement that unexpectedly produced rows must not block the next one.
    if (mysql_field_count(handle_) != 0) {
        if (MYSQL_RES* rows = mysql_use_result(handle_)) {
            mysql_free_result(rows);
        }
    }
    return WriteResult::kDone;
}

bool CDbConnection::ExecuteNonEmpty(const std::u16string& statement) {
    return !statement.empty() && Execute(statement);
}

std::optional<CRecord> CDbConnection::ReadStoredRow(const CRecord& record) {
    const std::u16string key = record.GetString(record.KeyColumn());
    if (key.empty() || key == u"0") {
        return std::nullopt;
    }
    CRecord row;
    CDbResult result = Query(record.SelectSql());
    if (!result || !result.FillNext(row)) {
        return std::nullopt;
    }
    return row;
}

bool CDbConnection::InsertRecord(const CRecord& record) {
    if (!ExecuteNonEmpty(record.InsertSql())) {
        return false;
    }
    if (CHistoryRecorder::Active()) {
        // A key the server gave, else the one the record brought (a text key).
        const int given = InsertId();
        CRecord written = record;
        if (given != 0) {
            written.SetInt(record.KeyColumn(), given);
        }
        CHistoryRecorder::RecordInsert(record.TableName(), written.GetString(record.KeyColumn()),
                                       written);
    }
    return true;
}

bool CDbConnection::UpdateRecord(const CRecord& record, const CRecord* read_before) {
    const std::u16string statement = record.UpdateSql();
    if (!CHistoryRecorder::Active()) {
        return ExecuteNonEmpty(statement);
    }
    const std::optional<CRecord> before =
        read_before != nullptr ? std::optional<CRecord>(*read_before) : ReadStoredRow(record);
    if (!ExecuteNonEmpty(statement)) {
        return false;
    }
    // Only a row the statement matched changed.
    if (AffectedRows() == 0) {
        return true;
    }
    const std::u16string key = record.GetString(record.KeyColumn());
    if (before) {
        CHistoryRecorder::RecordUpdate(record.TableName(), key, *before, record);
    } else {
        // A statement that stores the row whether it was there or not.
        CHistoryRecorder::RecordInsert(record.TableName(), key, record);
    }
    return true;
}

bool CDbConnection::DeleteRecord(const CRecord& record) {
    const std::u16string statement = record.DeleteSql();
    if (!CHistoryRecorder::Active()) {
        return ExecuteNonEmpty(statement);
    }
    std::optional<CRecord> before = ReadStoredRow(record);
    if (!ExecuteNonEmpty(statement)) {
        return false;
    }
    if (AffectedRows() == 0) {
        return true;
    }
    const std::u16string key = record.GetString(record.KeyColumn());
    if (!before) {
        // Read failed: the entry still says which row went.
        before.emplace();
        before->SetString(record.KeyColumn(), key);
    }
    CHistoryRecorder::RecordDelete(record.TableName(), key, *before);
    return true;
}

std::uint64_t CDbConnection::AffectedRows() const {
    if (!connected_ || handle_ == nullptr) {
        return 0;
    }
    const my_ulonglong rows = mysql_affected_rows(handle_);
    return rows == static_cast<my_ulonglong>(-1) ? 0 : rows;
}

int CDbConnection::InsertId() const {
    if (!connected_ || handle_ == nullptr) {
        return 0;
    }
    return static_cast<int>(static_cast<std::uint32_t>(mysql_insert_id(handle_)));
}

CDbConnection::Lookup CDbConnection::FindRecord(CRecord& record) {
    return FindRow(record.SelectSql(), record);
}

CDbConnection::Lookup CDbConnection::FindRow(std::u16string_view statement, CRecord& record) {
    CDbResult result = Query(statement);
    if (!result) {
        return Lookup::kFailed;
    }
    // An empty result leaves the record exactly as built; releasing the result drains the rest.
    if (result.FillNext(record)) {
        return Lookup::kFound;
    }
    const unsigned error = result.Error();
    result.Release();
    if (error != 0) {
        NoteFailure(error);
        return Lookup::kFailed;
    }
    return Lookup::kMissing;
}
