#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "support/loopback_listener.h"

// A relay on loopback between the console and a database server (in clear text) that passes
// everything through, except the one statement a test arms it for: the first statement the
// client sends that contains the armed text meets the armed fault, once.
class CStatementRelay {
  public:
    enum class Fault {
        // Runs meanwhile with the statement (another administrator's change, on a link of its
        // own), then passes the statement on: a change that lands just before the statement does.
        kOtherFirst,
        // Closes the client's link without passing the statement on: nothing reaches the server.
        kCutBefore,
        // As kCutBefore, and every later connection is refused.
        kCutBeforeAndStop,
        // Passes the statement on, waits for the server's answer (it has done the work) and closes
        // the client's link without passing the answer on.
        kLoseAnswer,
        // As kLoseAnswer, and every later connection is refused: the server is gone for good.
        kLoseAnswerAndStop,
    };

    explicit CStatementRelay(int target_port);
    ~CStatementRelay();
    CStatementRelay(const CStatementRelay&) = delete;
    CStatementRelay& operator=(const CStatementRelay&) = delete;

    int Port() const { return listener_.Port(); }
    using Meanwhile = std::function<void(const std::string& statement)>;
    void Arm(std::string statement_part, Fault fault, Meanwhile meanwhile = {});
    // Refuses every new connection from now on (those open go on), as a server gone away.
    void Stop() { stopped_ = true; }
    // Takes connections again after Stop or a fault that stopped it: the server is back.
    void Resume() { stopped_ = false; }
    // True once the armed fault was met.
    bool Fired() const { return fired_; }

  private:
    void Serve(int client);
    // The armed fault when the packet is the statement it waits for (and disarms it).
    bool TakeFault(const std::string& packet, Fault& fault, Meanwhile& meanwhile);

    int target_port_;
    std::mutex mutex_;
    std::string armed_;
    Fault fault_ = Fault::kOtherFirst;
    Meanwhile meanwhile_;
    std::atomic<bool> fired_{false};
    std::atomic<bool> stopped_{false};
    // Last: its threads end before the members they use.
    CLoopbackListener listener_{[this](int client) { Serve(client); }};
};

// Runs a statement on a link of its own to the test database, as another administrator's console
// would (usable from any thread); false when it fails.
bool RunAsOtherAdministrator(const std::string& statement);
