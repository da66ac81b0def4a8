#pragma once

#include <functional>

// Marks the time the program waits on the database or the network. The widget layer listens to
// show a wait cursor: the listener hears true when the outermost scope begins and false when it
// ends. It counts on the interface thread only: a thread that reads rows beside it (CRowStream)
// calls IgnoreThisThread first, and its scopes then do nothing.
class CBusyScope {
  public:
    CBusyScope();
    ~CBusyScope();
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

    // Replaces the listener; an empty one stops listening.
    static void SetListener(std::function<void(bool busy)> listener);
    static bool Busy();
    // Scopes opened on the calling thread from now on neither count nor tell the listener.
    static void IgnoreThisThread();
};
