#pragma once

#include <QString>

#include <functional>

class QWidget;

// Lets the operator choose a member of the bulletin board (the forum's member search), for the
// screens outside the forum that link to one. The program sets the chooser at start-up.
class CMemberChooser {
  public:
    struct Member {
        int id = 0;
        QString name;
    };
    // True with the chosen member; false when the operator cancelled.
    using Chooser = std::function<bool(QWidget* owner, Member& chosen)>;

    static void Set(Chooser chooser);
    // False when cancelled or when no chooser was set.
    static bool Choose(QWidget* owner, Member& chosen);
};
