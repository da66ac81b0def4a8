#include "data/db_session.h"

#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/settings.h"
#include "data/tick_clock.h"

namespace {

struct SessionState {
    std::unique_ptr<CDbConnection> current;
    std::u16string server;
    int port = 3306;
    std::function<void(CDbSession::LinkState)> observer;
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

// Told by the connection of its reconnects.
void ReconnectObserved(bool starting) {
    Tell(starting ? CDbSession::LinkState::kConnecting : CDbSession::State());
}

}  // namespace

CDbConnection& CDbSession::Current() {
    SessionState& state = Held();
    if (!state.current) {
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

CDbLogin CDbSession::Login() {
    const SessionState& state = Held();
    if (state.current) {
        return state.current->Login();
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
    Held().server.assign(server);
    Held().port = port;
}

const std::u16string& CDbSession::ServerName() {
    return Held().server;
}

int CDbSession::Port() {
    return Held().port;
}

void CDbSession::OnIdle() {
    SessionState& state = Held();
    if (state.current && static_cast<std::uint32_t>(CTickClock::Now() -
                                                    state.current->LastActivity()) > kIdleLimitMs) {
        state.current.reset();
    }
}

bool CDbSession::HasConnection() {
    return Held().current != nullptr;
}

bool CDbSession::IsConnected() {
    return Held().current != nullptr && Held().current->IsConnected();
}

CDbSession::LinkState CDbSession::State() {
    if (!HasConnection()) {
        return LinkState::kIdle;
    }
    return IsConnected() ? LinkState::kConnected : LinkState::kLost;
}

void CDbSession::SetLinkObserver(std::function<void(LinkState)> observer) {
    Held().observer = std::move(observer);
}

void CDbSession::Reset() {
    SessionState& state = Held();
    state.current.reset();
    state.server.clear();
    state.port = 3306;
}
