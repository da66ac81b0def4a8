#pragma once

#include <atomic>

#include "support/loopback_listener.h"

// A forwarder on loopback between the console and a database server that holds every piece of
// data for a set delay in each direction, as a distant link does (the round trip is twice the
// delay; a new connection's TCP handshake costs one more). It counts what crosses it: the
// connections, the round trips (each time the client speaks after the server did), and the
// commands the client sends (MySQL packets that begin a command: statements, pings), which are
// the round trips an action costs once its link is open. The link must be in clear text for the
// commands to be read.
class CDelayForwarder {
  public:
    CDelayForwarder(int target_port, int delay_ms);
    ~CDelayForwarder();
    CDelayForwarder(const CDelayForwarder&) = delete;
    CDelayForwarder& operator=(const CDelayForwarder&) = delete;

    int Port() const { return listener_.Port(); }
    void SetDelay(int delay_ms) { delay_ms_ = delay_ms; }

    struct Counts {
        int connections = 0;
        int round_trips = 0;
        int commands = 0;
    };
    Counts Take();

  private:
    void Serve(int client);

    int target_port_;
    std::atomic<int> delay_ms_;
    std::atomic<int> connections_{0};
    std::atomic<int> round_trips_{0};
    std::atomic<int> commands_{0};
    // Last: its threads end before the members they use.
    CLoopbackListener listener_{[this](int client) { Serve(client); }};
};
