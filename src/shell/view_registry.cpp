/*
 * Keeps two separate maps from command number to callable, one for views and one for actions,
 * filled by the two registering methods and read by the others. A command may stand in both maps;
 * registering it again in the same map replaces the earlier entry.
 */
#include "shell/view_registry.h"

#include "shell/manage_view.h"
#include "shell/menu_tree.h"
#include "shell/qt_text.h"

namespace {

std::map<int, CViewRegistry::Factory>& Factories() {
    // Made on the first call, so registration also works during the static initialisation of
    // another file.
    static std::map<int, CViewRegistry::Factory> factories;
    return factories;
}

std::map<int, CViewRegistry::Action>& Actions() {
    static std::map<int, CViewRegistry::Action> actions;
    return actions;
}

}  // namespace

void CViewRegistry::RegisterAction(int command, Action action) {
    Actions()[command] = std::move(action);
}

bool CViewRegistry::RunAction(int command, QWidget* owner) {
    const auto found = Actions().find(command);
    if (found == Actions().end()) {
        return false;
    }
    found->second(owner);
    return true;
}

void CViewRegistry::Register(int command, Factory factory) {
    Factories()[command] = std::move(factory);
}

std::unique_ptr<CManageView> CViewRegistry::Create(int command) {
    const auto found = Factories().find(command);
    if (found == Factories().end()) {
        return nullptr;
    }
    std::unique_ptr<CManageView> view = found->second();
    // A window is called by the words of the command that opened it.
    const std::u16string words = CMenuTree::MainMenu().CommandText(command);
    // A factory may return null, and a command without words leaves the view's title alone.
    if (view != nullptr && !words.empty()) {
        view->SetMenuTitle(ToQString(words));
    }
    return view;
}

bool CViewRegistry::Has(int command) {
    return Factories().count(command) != 0;
}
