#pragma once

#include <functional>
#include <map>
#include <memory>

class CManageView;
class QWidget;

// Which view each menu command opens. The areas register their views at start-up; a command
// without a registered view does nothing.
class CViewRegistry {
  public:
    using Factory = std::function<std::unique_ptr<CManageView>()>;

    // Something a command does in a window of its own (a dialog), for commands that open no view.
    using Action = std::function<void(QWidget* owner)>;

    static void Register(int command, Factory factory);
    static void RegisterAction(int command, Action action);
    // Runs the command's action; false when it has none.
    static bool RunAction(int command, QWidget* owner);
    // A new view for the command, titled with the command's menu words, or nothing.
    static std::unique_ptr<CManageView> Create(int command);
    static bool Has(int command);
};

// Registers the views and command actions of every area (defined by the program, the one place
// that knows every area).
void RegisterAreaViews();
// The short lists of other tables that editors and views show, read ahead at each log-in
// (CSessionPrefetch); RegisterAreaViews registers them too.
void RegisterSessionLookups();
