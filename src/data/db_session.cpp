#include "data/db_session.h"

#include "data/db_connection.h"
#include "data/settings.h"
#include "data/tick_clock.h"

namespace {

struct SessionState {
    std::unique_ptr<CDbConnection> current;
    std::u16string server;
    int port = 3306;
};

SessionState& State() {
    static SessionState state;
    return state;
}

}  // namespace

CDbConnection& CDbSession::Current() {
    SessionState& state = State();
    if (!state.current) {
        const CSettings settings;
        state.current = std::make_unique<CDbConnection>(
            state.server, settings.ReadText("DatabaseName").value_or(u""),
            settings.ReadText("DatabaseAccount").value_or(u""),
            settings.ReadText("DatabasePassword").value_or(u""), state.port,
            CDbConnectOptions::FromSettings(settings));
    } else if (!state.current->IsConnected()) {
        // The server could not be reached (or dropped the link): each operation tries once more,
        // so the console recovers as soon as the server is back.
        state.current->Reconnect();
    }
    return *state.current;
}

void CDbSession::SetServer(std::u16string_view server, int port) {
    State().server.assign(server);
    State().port = port;
}

const std::u16string& CDbSession::ServerName() {
    return State().server;
}

int CDbSession::Port() {
    return State().port;
}

void CDbSession::OnIdle() {
    SessionState& state = State();
    if (state.current && static_cast<std::uint32_t>(CTickClock::Now() -
                                                    state.current->LastActivity()) > kIdleLimitMs) {
        state.current.reset();
    }
}

bool CDbSession::HasConnection() {
    return State().current != nullptr;
}

bool CDbSession::IsConnected() {
    return State().current != nullptr && State().current->IsConnected();
}

void CDbSession::Reset() {
    SessionState& state = State();
    state.current.reset();
    state.server.clear();
    state.port = 3306;
}
