#pragma once

#include <string>

// Whether a link to the database leaves this machine: false for a local socket, a loopback
// address, or one of this machine's own addresses (a server reached at such an address answers
// from the very address the link leaves from); true for any other peer, and when the peer cannot
// be told.
bool IsRemoteLink(int socket);

// Lets tests stand a second loopback address (such as 127.0.0.2) in for another machine: a link to
// that address then counts as remote. Empty turns it off.
void SetRemoteStandIn(std::string address);
