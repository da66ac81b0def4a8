#pragma once

#include <string>

// A loopback port whose server never accepts: it listens with the smallest backlog and one
// connection of its own fills that backlog, so the system drops every further connection attempt
// and the client waits out its connect time-out, as with a web host that never answers.
class UnacceptingListener {
  public:
    UnacceptingListener();
    ~UnacceptingListener();
    UnacceptingListener(const UnacceptingListener&) = delete;
    UnacceptingListener& operator=(const UnacceptingListener&) = delete;

    int Port() const { return port_; }
    // "127.0.0.1:port", as a server name in an address.
    std::string Origin() const;

  private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};
