#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The structure of the main menu, independent of any widget: top-level entries holding commands
// and separators, and the accelerator table that goes with it. Parsed from resources/menu128.txt.
struct MenuItem {
    int command = 0;  // 0 for a separator
    std::u16string text;
};

struct MenuEntry {
    std::u16string text;
    std::vector<MenuItem> items;
};

struct Accelerator {
    std::u16string keys;
    int command = 0;
};

class CMenuTree {
  public:
    // The menu compiled into the program.
    static CMenuTree MainMenu();
    static std::optional<CMenuTree> Parse(std::string_view text);

    std::vector<MenuEntry>& Entries() { return entries_; }
    const std::vector<MenuEntry>& Entries() const { return entries_; }
    const std::vector<Accelerator>& Accelerators() const { return accelerators_; }

    bool HasCommand(int command) const;
    // The text of a command's item; empty when the menu has no such command.
    std::u16string CommandText(int command) const;
    void RemoveCommand(int command);
    void RemoveEntry(std::size_t position);

  private:
    std::vector<MenuEntry> entries_;
    std::vector<Accelerator> accelerators_;
};

// Removes what an administrator with these rights may not use. Top-level entries go by position,
// right to left, so the positions of the entries not yet looked at stay valid.
void PruneMenu(CMenuTree& menu, std::uint32_t power, bool privileged);
