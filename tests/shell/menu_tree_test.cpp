/*
 * Checks the menu as plain data, without building any window. Shape reduces a menu to one text
 * line per entry, so that the built-in menu, and the same menu after PruneMenu has cut it down,
 * can be compared whole.
 */
#include <gtest/gtest.h>

#include "shell/menu_tree.h"

namespace {

// The menu as "entry: commands" lines, to compare whole menus at once.
std::vector<std::string> Shape(const CMenuTree& menu) {
    std::vector<std::string> lines;
    for (const MenuEntry& entry : menu.Entries()) {
        // The item count comes first, so a mismatch in length shows even before the commands are
        // read.
        std::string line = std::to_string(entry.items.size()) + ":";
        for (const MenuItem& item : entry.items) {
            line += " " + std::to_string(item.command);
        }
        lines.push_back(line);
    }
    return lines;
}

TEST(MenuTree, TheMainMenuHasEveryCommandInOrder) {
    const CMenuTree menu = CMenuTree::MainMenu();
    ASSERT_EQ(menu.Entries().size(), 8u);
    EXPECT_EQ(Shape(menu), (std::vector<std::string>{
                               "7: 32777 32773 32830 0 32775 0 57665",
                               "8: 32796 32797 32798 32799 32800 32801 32802 32803",
                               "1: 32804",
                               "7: 32805 32806 32815 32808 32809 32810 32811",
                               "2: 32812 32813",
                               "1: 32828",
                               "3: 32821 32822 32823",
                               "1: 57664",
                           }));
    EXPECT_EQ(menu.Entries()[0].text, u"系统管理(&S)");
    EXPECT_EQ(menu.Entries()[1].items[7].text, u"Zavu迷K歌");
    EXPECT_EQ(menu.Entries()[7].items[0].text, u"关于 Venlora...");
}

TEST(MenuTree, RejectsMalformedMenus) {
    // Parse gives back something that tests false on bad input, instead of a partly read menu.
    EXPECT_FALSE(CMenuTree::Parse("POPUP\ta\nITEM\t1\tx\n"));  // never closed
    EXPECT_FALSE(CMenuTree::Parse("ITEM\t1\tx\n"));            // item outside an entry
    EXPECT_FALSE(CMenuTree::Parse("POPUP\ta\nBOGUS\nEND\n"));
    // A text of comments alone is valid and yields a menu.
    EXPECT_TRUE(CMenuTree::Parse("# nothing\n"));
}

// One set of rights with the shape expected after pruning. The field what names the case when it
// fails.
struct PruneCase {
    const char* what;
    std::uint32_t power;
    bool privileged;
    std::vector<std::string> shape;
};

TEST(PruneMenu, RemovesWhatTheRightsDoNotAllow) {
    // The first entry without command 32777, which stays only for a privileged name or with bit 31
    // set. The other six items need no right.
    const std::string system_without_users = "6: 32773 32830 0 32775 0 57665";
    const std::string system = "7: 32777 32773 32830 0 32775 0 57665";
    const std::string help = "1: 57664";
    // Rights work on single items as well as whole entries. With 0x200 the second entry keeps just
    // 32803 of its eight items, with 0x100 it keeps the other seven, and with neither it
    // disappears. With power 0 two of the eight entries remain.
    const PruneCase cases[] = {
        {"no rights", 0, false, {system_without_users, help}},
        {"no rights, privileged name", 0, true, {system, help}},
        {"karaoke only", 0x200, false, {system_without_users, "1: 32803", help}},
        {"albums only",
         0x100,
         false,
         {system_without_users, "7: 32796 32797 32798 32799 32800 32801 32802", help}},
        {"quotations only", 0x8000, false, {system_without_users, "1: 32811", help}},
        {"news only", 0x8, false, {system_without_users, "1: 32806", help}},
        {"user rights bit", 0x80000000u, false, {system, help}},
        {"photos, stars, polls, forum",
         0x400 | 0x4000 | 0x40000 | 0x20000,
         false,
         {system_without_users, "1: 32804", "2: 32812 32813", "1: 32828", "3: 32821 32822 32823",
          help}},
        {"everything", 0xFFFFFFFFu, false, Shape(CMenuTree::MainMenu())},
    };
    for (const PruneCase& c : cases) {
        // PruneMenu changes the menu in place, so every case starts from a new one.
        CMenuTree menu = CMenuTree::MainMenu();
        PruneMenu(menu, c.power, c.privileged);
        EXPECT_EQ(Shape(menu), c.shape) << c.what;
    }
}

}  // namespace
