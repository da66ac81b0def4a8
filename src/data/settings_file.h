#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One settings file: lines of "name<TAB>kind<TAB>value", kind being "number" (decimal 32-bit),
// "text" (UTF-8 with \t, \r, \n and \\ escaped) or "binary" (hexadecimal bytes). A line "[name]"
// begins a section of that name (a deployment's named sites). Lines starting with '#' and empty
// lines are ignored; a line may end in LF or CR LF. A line that is not UTF-8 (a file saved in
// another encoding) is malformed; when it names a section, the lines up to the next section are
// kept away from every other part of the file, so that none of them is read as another site's or
// as every site's value. A malformed line (often a
// slip in a hand-written file) is skipped with one warning naming the file and line, and kept byte
// for byte (its carriage returns too) when the file is written again, so that no value is lost and
// no slip turns into a value.
class CSettingsFile {
  public:
    enum class Kind { kNumber, kText, kBinary };
    struct Value {
        Kind kind = Kind::kText;
        std::uint32_t number = 0;
        std::string bytes;  // text as UTF-8, or the raw binary bytes
    };
    using Values = std::map<std::string, Value, std::less<>>;
    // A named part of the file: the lines after "[name]" up to the next such line.
    struct Section {
        std::string name;
        Values values;
    };
    struct Contents {
        // The values before the first section (the whole file when it has none).
        Values values;
        std::vector<Section> sections;
        // The malformed lines, verbatim up to their line feed, their line numbers (from 1) and
        // what the warning about each says (empty: none of its own).
        std::vector<std::string> malformed;
        std::vector<int> malformed_line_numbers;
        std::vector<std::string> malformed_warnings;
    };

    static Values Read(const std::filesystem::path& file);
    static Contents Load(const std::filesystem::path& file);
    // Reads the file, replaces one value and writes everything back through a temporary file and
    // a rename; every other value, and every malformed line, is written back as it was. The file
    // is created with owner-only permissions.
    static bool Store(const std::filesystem::path& file, std::string_view name, Value value);

    static Contents Parse(std::string_view content);
    static std::string Format(const Contents& contents);
};
