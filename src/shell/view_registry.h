#pragma once

#include <functional>
#include <map>
#include <memory>

class CManageView;

// Which view each menu command opens. The areas register their views at start-up; a command
// without a registered view does nothing.
class CViewRegistry {
  public:
    using Factory = std::function<std::unique_ptr<CManageView>()>;

    static void Register(int command, Factory factory);
    // A new view for the command, or nothing.
    static std::unique_ptr<CManageView> Create(int command);
    static bool Has(int command);
};

// Registers the views of every area (defined with the program's views).
void RegisterAreaViews();
