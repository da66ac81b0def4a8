/*
 * Turns tab-separated menu text into entries, items and accelerators, then trims that tree by
 * command number or by position. Parsing is all or nothing: a line that does not fit where it
 * stands yields no tree, and MainMenu then falls back to an empty one. PruneMenu edits a parsed
 * tree in place, and its order of steps matters because entries are addressed by position.
 */
#include "shell/menu_tree.h"

#include <algorithm>

#include "data/resource_lines.h"
#include "data/utf.h"

extern const char kMainMenuText[];
extern const std::size_t kMainMenuText_size;

namespace {

// Returns at least one field, even for an empty line, so fields[0] can be read unchecked. Adjacent
// tabs give empty fields. The views point into the caller's text and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

int ParseCommand(std::string_view text) {
    return static_cast<int>(ParseLeadingInt(FromUtf8(text)));
}

}  // namespace

CMenuTree CMenuTree::MainMenu() {
    return Parse(std::string_view(kMainMenuText, kMainMenuText_size)).value_or(CMenuTree());
}

std::optional<CMenuTree> CMenuTree::Parse(std::string_view text) {
    CMenuTree tree;
    bool in_popup = false;
    CResourceLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        const auto fields = SplitTabs(line);
        const std::string_view kind = fields[0];
        if (kind == "POPUP" && fields.size() == 2 && !in_popup) {
            tree.entries_.push_back(MenuEntry{FromUtf8(fields[1]), {}});
            in_popup = true;
        } else if (kind == "ITEM" && fields.size() == 3 && in_popup) {
            // back() is valid here: in_popup is true only after a POPUP line has added an entry.
            tree.entries_.back().items.push_back(
                MenuItem{ParseCommand(fields[1]), FromUtf8(fields[2])});
        } else if (kind == "SEPARATOR" && fields.size() == 1 && in_popup) {
            tree.entries_.back().items.push_back(MenuItem{});
        } else if (kind == "END" && in_popup) {
            in_popup = false;
        } else if (kind == "ACCEL" && fields.size() == 3 && !in_popup) {
            tree.accelerators_.push_back(Accelerator{FromUtf8(fields[1]), ParseCommand(fields[2])});
        } else {
            return std::nullopt;
        }
    }
    // Text that stops before the END of its popup is rejected too.
    if (in_popup) {
        return std::nullopt;
    }
    return tree;
}

bool CMenuTree::HasCommand(int command) const {
    for (const MenuEntry& entry : entries_) {
        for (const MenuItem& item : entry.items) {
            // Command 0 marks separators, so a query for 0 finds nothing.
            if (item.command == command && command != 0) {
                return true;
            }
        }
    }
    return false;
}

void CMenuTree::RemoveCommand(int command) {
    for (MenuEntry& entry : entries_) {
        std::erase_if(entry.items, [command](const MenuItem& item) {
            // Without the zero test, removing command 0 would strip the separators.
            return item.command == command && command != 0;
        });
    }
}

void CMenuTree::RemoveEntry(std::size_t position) {
    // A position past the end is ignored; a successful erase moves the later entries down by one.
    if (position < entries_.size()) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    }
}

void PruneMenu(CMenuTree& menu, std::uint32_t power, bool privileged) {
    auto clear = [power](std::uint32_t bit) { return (power & bit) == 0; };
    if (clear(0x20000)) {
        menu.RemoveEntry(6);
    }
    if (clear(0x40000)) {
        menu.RemoveEntry(5);
    }
    if (clear(0x4000)) {
        menu.RemoveEntry(4);
    }
    constexpr std::pair<std::uint32_t, int> kArticleRights[] = {{0x10000, 32805}, {0x8, 32806},
                                                                {0x800, 32815},   {0x1000, 32808},
                                                                {0x2000, 32809},  {0x40, 32810}};
    // Remembers whether one of these six rights is held, which decides below whether entry 3 can
    // go.
    bool any_article_right = false;
    for (const auto& [bit, command] : kArticleRights) {
        if (clear(bit)) {
            menu.RemoveCommand(command);
        } else {
            any_article_right = true;
        }
    }
    if (clear(0x8000)) {
        menu.RemoveCommand(32811);
        // Entry 3 goes only when all seven rights are missing. With power 0x8 alone, command 32806
        // remains and the entry stays.
        if (!any_article_right) {
            menu.RemoveEntry(3);
        }
    }
    if (clear(0x400)) {
        menu.RemoveEntry(2);
    }
    if (clear(0x100)) {
        // One bit governs seven consecutive commands, both ends included.
        for (int command = 32796; command <= 32802; ++command) {
            menu.RemoveCommand(command);
        }
    }
    if (clear(0x200)) {
        menu.RemoveCommand(32803);
        // Entry 1 stays while either 0x100 or 0x200 is held.
        if (clear(0x100)) {
            menu.RemoveEntry(1);
        }
    }
    // Either the top bit or the privileged flag is enough to keep this command.
    if (clear(0x80000000u) && !privileged) {
        menu.RemoveCommand(32777);
    }
}

std::u16string CMenuTree::CommandText(int command) const {
    for (const MenuEntry& entry : entries_) {
        for (const MenuItem& item : entry.items) {
            if (item.command == command && command != 0) {
                return item.text;
            }
        }
    }
    return {};
}
