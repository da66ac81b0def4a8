#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// One settings file: lines of "name<TAB>kind<TAB>value", kind being "number" (decimal 32-bit),
// "text" (UTF-8 with \t, \r, \n and \\ escaped) or "binary" (hexadecimal bytes). Lines starting
// with '#' and empty lines are ignored. A file with any malformed line counts as damaged and reads
// as empty.
class CSettingsFile {
  public:
    enum class Kind { kNumber, kText, kBinary };
    struct Value {
        Kind kind = Kind::kText;
        std::uint32_t number = 0;
        std::string bytes;  // text as UTF-8, or the raw binary bytes
    };
    using Values = std::map<std::string, Value, std::less<>>;

    static Values Read(const std::filesystem::path& file);
    // Reads the file, replaces one value and writes everything back through a temporary file and
    // a rename. The file is created with owner-only permissions.
    static bool Store(const std::filesystem::path& file, std::string_view name, Value value);

    static std::optional<Values> Parse(std::string_view content);
    static std::string Format(const Values& values);
};
