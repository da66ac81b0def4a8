#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CRecord;

// The table class of each site table the console writes, by the table's name, for the code that
// works from a recorded change (the undo of the history) rather than from an area of its own.
class CTableRegistry {
  public:
    using MakeRecord = std::function<std::unique_ptr<CRecord>(std::int64_t key)>;

    static void Register(std::u16string table, MakeRecord make);
    // A record of the table's class holding the key; null for a table nobody registered.
    static std::unique_ptr<CRecord> Make(std::u16string_view table, std::int64_t key);
};
