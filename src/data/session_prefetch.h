#pragma once

#include <functional>
#include <string>

class CDbConnection;
struct CDbLogin;

// What every editor needs once per session, read right after log-in on the list readers' link,
// beside the session's own (CReaderLink::RunBeside): every table's column lengths, and the short
// lists of other tables that editors and views show (registered by the areas). The first editor
// then costs its row alone. Each value is said to be on its way before its read begins, so an
// editor that opens before it arrived waits for that read instead of making a second one.
class CSessionPrefetch {
  public:
    // Runs on the readers' link's job, after every read before it; link is nothing when no link
    // could be opened (the value then arrives as not read, and whoever waits reads it itself).
    using Read = std::function<void(CDbConnection* link)>;
    // Says (on the interface thread) that its value is on its way, and gives the read that
    // brings it.
    using Lookup = std::function<Read()>;

    // One lookup under a name; registering a name again replaces it.
    static void Register(const std::string& name, Lookup lookup);
    // At log-in: every lookup and the column lengths, on their way for the session of the login.
    static void Begin(const CDbLogin& login);
};
