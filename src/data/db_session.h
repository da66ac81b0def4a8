#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CDbConnection;
struct CDbLogin;

// The process-wide holder of the one current connection. Every data operation asks Current()
// immediately before it runs; OnIdle releases a connection that has been quiet too long, and the
// next Current() opens a fresh one to the same server and port.
class CDbSession {
  public:
    // What the session's link is doing, for whoever shows it: no connection held (released when
    // idle, or none yet), connecting (a first connect or a reconnect under way), connected, or
    // lost (the last connect failed, or the link broke).
    enum class LinkState { kIdle, kConnecting, kConnected, kLost };

    static constexpr std::uint32_t kIdleLimitMs = 300000;

    // The current connection, opened on demand with the stored server, port, the account
    // settings and the TLS settings. A connection that is not connected (its connect failed, or
    // its link was lost) is reopened once by each call, and returned whatever the outcome.
    static CDbConnection& Current();
    // The login of the current connection; without one, the login it would use: the stored
    // server and port, the account settings and the TLS settings.
    static CDbLogin Login();
    static void SetServer(std::u16string_view server, int port);
    static const std::u16string& ServerName();
    static int Port();
    // Releases the current connection when more than kIdleLimitMs passed since its last activity.
    static void OnIdle();
    // True while a connection is held (for the idle rule and for tests).
    static bool HasConnection();
    // True while the held connection is connected; never tries to connect.
    static bool IsConnected();
    // Drops the current connection and forgets the server (program end, tests).
    static void Reset();

    static LinkState State();
    // Told of each connect or reconnect as it begins and when it ends; an empty observer stops
    // telling. One observer at a time.
    static void SetLinkObserver(std::function<void(LinkState)> observer);
};
