#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDbConnection;

// Who else has a row open in an editor: a small table of the console's own in the site database
// (venlora_editing), one line per open editor, renewed while the editor stays open. A line not
// renewed for kExpirySeconds no longer counts (the server's own clock decides, so that the
// computers' clocks never matter), so a console that ended without a word drops out by itself.
// It is only told, never a lock: nothing here keeps a save from going through.
class CEditPresence {
  public:
    static constexpr const char16_t* kTable = u"venlora_editing";
    // How often an open editor renews its line, and how long a line counts without renewal.
    static constexpr int kRenewSeconds = 10;
    static constexpr int kExpirySeconds = 30;

    struct Editor {
        std::u16string operator_name;
        std::u16string machine;
        // When the other editor was opened: the server's UTC, "yyyy-mm-dd hh:mm:ss".
        std::u16string since;
    };
    struct Mine {
        // One open editor of one console, unique among all consoles.
        std::u16string editor_id;
        std::u16string table;
        std::u16string key;
        std::u16string operator_name;
        std::u16string machine;
    };

    explicit CEditPresence(CDbConnection& db) : db_(db) {}

    // The statement that makes the table when it is missing, in the character set (for the
    // install of administrators' own accounts, which may not make tables).
    static std::u16string CreateStatement(std::u16string_view charset);

    // Makes the table when it is missing (once per connection). False when it is missing and
    // cannot be made.
    bool Prepare();
    // Makes or renews the line of the editor.
    bool Announce(const Mine& mine);
    // The other editors that have the same row open now, earliest first; nothing when that could
    // not be asked.
    std::optional<std::vector<Editor>> Others(const Mine& mine);
    // Removes the editor's line (it closed).
    bool Withdraw(const Mine& mine);

  private:
    CDbConnection& db_;
    bool prepared_ = false;
};
