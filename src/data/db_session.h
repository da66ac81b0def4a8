#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/link_protection.h"

class CDbConnection;
struct CDbLogin;

// The process-wide holder of the one current connection. Every data operation asks Current()
// immediately before it runs; OnIdle releases a connection that has been quiet too long, and the
// next Current() opens a fresh one to the same server and port.
class CDbSession {
  public:
    // What the session's link is doing, for whoever shows it: no link open (released when idle,
    // none yet, or a lost link while the server answers again: the next operation opens one),
    // connecting (a first connect or a reconnect under way), connected, or lost (the last
    // connect failed, the link broke, or a list's reader found the server gone).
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
    // Makes a connection opened at log-in (after SetServer) the current one, so that the first
    // operation does not connect again, opens the list readers' link beside it (CReaderLink), and
    // reads on that link what every editor needs once per session (CSessionPrefetch).
    static void Adopt(std::unique_ptr<CDbConnection> connection);
    static const std::u16string& ServerName();
    static int Port();
    // The server the session's link goes to (of the site's several, the one in use), else the
    // stored server and port; through SSH, the database's address as the SSH host sees it.
    // Never connects.
    static std::u16string ServerInUse();
    // Releases the current connection when more than kIdleLimitMs passed since its last activity.
    static void OnIdle();
    // True while a connection is held (for the idle rule and for tests).
    static bool HasConnection();
    // True while the held connection is connected; never tries to connect.
    static bool IsConnected();
    // The error of the held connection's last failed statement (0: none, or no connection);
    // never tries to connect.
    static unsigned LastError();
    static std::string LastErrorText();
    // Drops the current connection and forgets the server (program end, tests).
    static void Reset();
    // The operator changed the password of the account the session logs in with: later links
    // log in with the new one.
    static void SetPassword(std::u16string_view password);

    static LinkState State();
    // Told by the readers that fill lists over links of their own (on the interface thread, when
    // a reader has ended): whether they reached the server and kept their link to the end. The
    // state follows the latest word: a reader that found the server gone makes the session's
    // link lost too (it is closed, so the next statement opens it again), and one that reached
    // it takes back a lost state while the session holds no open link.
    // A reader that reached the server tells how its link was protected.
    static void NoteReader(bool reached, std::optional<CLinkProtection> protection = {});
    // The protection of the latest link to the server: the session's own while it is open,
    // else the last one opened (the session's, or a reader's), as long as the link is not lost;
    // none before the first link and while lost. Never connects.
    static std::optional<CLinkProtection> Protection();
    // Told of each connect or reconnect as it begins and when it ends; an empty observer stops
    // telling. One observer at a time.
    static void SetLinkObserver(std::function<void(LinkState)> observer);
};
