#include "data/db_session.h"

#include "data/utf.h"

#include "data/column_lengths.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/reader_link.h"
#include "data/session_memo.h"
#include "data/session_prefetch.h"
#include "data/session_secrets.h"
#include "data/settings.h"
#include "data/ssh_tunnel.h"
#include "data/statement_waiter.h"
#include "data/tick_clock.h"

namespace {

// The latest word on the server while the session holds no open link and its own link has not
// spoken since: a list reader reached it, or a reader (or the released link) found it gone.
enum class ServerWord { kNone, kReached, kGone };

struct SessionState {
    std::unique_ptr<CDbConnection> current;
    std::u16string server;
    int port = 3306;
    std::function<void(CDbSession::LinkState)> observer;
    ServerWord server_word = ServerWord::kNone;
    // The protection of the last link opened.
    std::optional<CLinkProtection> protection;
    // The log-in of the link adopted at log-in: later links log in as it did (an operator's
    // own account is in no file).
    std::optional<CDbLogin> adopted;
};

SessionState& Held() {
    static SessionState state;
    return state;
}

void Tell(CDbSession::LinkState link) {
    if (Held().observer) {
        Held().observer(link);
    }
}

// Told by the connection of its reconnects: from then on its own outcome is the news.
void ReconnectObserved(bool starting) {
    if (starting) {
        Held().server_word = ServerWord::kNone;
    }
    Tell(starting ? CDbSession::LinkState::kConnecting : CDbSession::State());
}

}  // namespace

CDbConnection& CDbSession::Current() {
    SessionState& state = Held();
    if (!state.current) {
        state.server_word = ServerWord::kNone;
        Tell(LinkState::kConnecting);
        state.current = Login().Open();
        state.current->SetReconnectObserver(ReconnectObserved);
        Tell(CDbSession::State());
    } else if (!state.current->IsConnected()) {
        // The server could not be reached (or dropped the link): each operation tries once more,
        // so the console recovers as soon as the server is back.
        state.current->Reconnect();
    }
    return *state.current;
}

void CDbSession::Adopt(std::unique_ptr<CDbConnection> connection) {
    SessionState& state = Held();
    state.server_word = ServerWord::kNone;
    state.current = std::move(connection);
    state.adopted = state.current->Login();
    state.current->SetReconnectObserver(ReconnectObserved);
    // The readers of long lists get their link now, beside this one, instead of at the first list
    // (a log-in that began opening it already is not opened twice), and what every editor needs
    // once per session is read on it right away.
    if (state.current->IsConnected()) {
        CReaderLink::OpenBeside(state.current->Login());
        CSessionPrefetch::Begin(state.current->Login());
    }
    Tell(CDbSession::State());
}

CDbLogin CDbSession::Login() {
    const SessionState& state = Held();
    if (state.current) {
        return state.current->Login();
    }
    if (state.adopted) {
        return *state.adopted;
    }
    const CSettings settings;
    return CDbLogin{state.server,
                    settings.ReadText("DatabaseName").value_or(u""),
                    settings.ReadText("DatabaseAccount").value_or(u""),
                    settings.ReadText("DatabasePassword").value_or(u""),
                    state.port,
                    CDbConnectOptions::FromSettings(settings)};
}

void CDbSession::SetServer(std::u16string_view server, int port) {
    // What was read of the schema belongs to the session before.
    CColumnLengths::Forget();
    ForgetSessionMemos();
    Held().server.assign(server);
    Held().port = port;
}

const std::u16string& CDbSession::ServerName() {
    return Held().server;
}

int CDbSession::Port() {
    return Held().port;
}

std::u16string CDbSession::ServerInUse() {
    const CDbLogin login = Login();
    // Through SSH the host and port typed are not used: the database is where the SSH host
    // reaches it.
    if (login.options.tunnel) {
        return FromUtf8(login.options.tunnel->Target().ForwardTarget());
    }
    return login.host + u":" + IntToText(login.port);
}

void CDbSession::OnIdle() {
    SessionState& state = Held();
    // The event loop also turns while a statement waits: its link is in use.
    if (CStatementWaiter::Busy()) {
        return;
    }
    if (state.current && static_cast<std::uint32_t>(CTickClock::Now() -
                                                    state.current->LastActivity()) > kIdleLimitMs) {
        // A lost link stays lost when released: the server was gone at the last word.
        if (State() == LinkState::kLost) {
            state.server_word = ServerWord::kGone;
        }
        state.current.reset();
    }
    CReaderLink::ReleaseIfIdle();
}

bool CDbSession::HasConnection() {
    return Held().current != nullptr;
}

bool CDbSession::IsConnected() {
    return Held().current != nullptr && Held().current->IsConnected();
}

unsigned CDbSession::LastError() {
    return Held().current != nullptr ? Held().current->LastError() : 0;
}

std::string CDbSession::LastErrorText() {
    return Held().current != nullptr ? Held().current->LastErrorText() : std::string();
}

CDbSession::LinkState CDbSession::State() {
    const SessionState& state = Held();
    if (IsConnected()) {
        return LinkState::kConnected;
    }
    if (state.server_word == ServerWord::kGone) {
        return LinkState::kLost;
    }
    // A link lost (or a connect failed) and not yet opened again counts as idle once a reader
    // reached the server after it.
    return !HasConnection() || state.server_word == ServerWord::kReached ? LinkState::kIdle
                                                                         : LinkState::kLost;
}

void CDbSession::NoteReader(bool reached, std::optional<CLinkProtection> protection) {
    SessionState& state = Held();
    if (reached && protection) {
        state.protection = std::move(protection);
    }
    if (state.current && state.current->IsConnected()) {
        if (reached) {
            Tell(State());
            return;
        }
        state.current->MarkLost();
    }
    state.server_word = reached ? ServerWord::kReached : ServerWord::kGone;
    Tell(State());
}

std::optional<CLinkProtection> CDbSession::Protection() {
    SessionState& state = Held();
    if (IsConnected()) {
        state.protection = state.current->Protection();
    }
    if (State() == LinkState::kLost) {
        return std::nullopt;
    }
    return state.protection;
}

void CDbSession::SetLinkObserver(std::function<void(LinkState)> observer) {
    Held().observer = std::move(observer);
}

void CDbSession::Reset() {
    SessionState& state = Held();
    state.current.reset();
    CReaderLink::Release();
    CColumnLengths::Forget();
    ForgetSessionMemos();
    CSessionSecrets::Clear();
    state.server.clear();
    state.port = 3306;
    state.server_word = ServerWord::kNone;
    state.protection.reset();
    state.adopted.reset();
}

void CDbSession::SetPassword(std::u16string_view password) {
    SessionState& state = Held();
    if (state.adopted) {
        state.adopted->password.assign(password);
    }
    if (state.current) {
        state.current->SetPassword(password);
    }
    // The readers' link logged in with the old one: the next list opens a new one.
    CReaderLink::Release();
}
