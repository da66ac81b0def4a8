#pragma once

#include <functional>

// Marks the time the program waits on the database or the network. The widget layer listens to
// show a wait cursor: the listener hears true when the outermost scope begins and false when it
// ends. Single-threaded, like every caller.
class CBusyScope {
  public:
    CBusyScope();
    ~CBusyScope();
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

    // Replaces the listener; an empty one stops listening.
    static void SetListener(std::function<void(bool busy)> listener);
    static bool Busy();
};
