/*
 * Turns settings text into values and back, and does the reading and rewriting of the file around
 * it. Parse cuts the text into lines and hands each value line to ParseLine, collecting what
 * cannot be read beside the values instead of dropping it; Format writes both out again. Read and
 * Load go through ReadContents, which also prints the warnings. Store chains the whole path: read,
 * change one value, format, replace the file. Nothing is kept between calls except the set of
 * warnings already printed, which a mutex guards.
 */
#include "data/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>

#include "data/owner_only_file.h"
#include "data/text_escape.h"
#include "data/utf.h"

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

// Takes two digits at a time, so "0a" gives 0 * 16 + 10 = 10. Only the lower-case digits ToHex
// writes are known: "0A" is refused. Empty text is valid and gives an empty value.
std::optional<std::string> FromHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const auto high = kHexDigits.find(text[i]);
        const auto low = kHexDigits.find(text[i + 1]);
        if (high == std::string_view::npos || low == std::string_view::npos) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

std::string ToHex(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and shift to an index
        // outside the digits; as unsigned, 0xE6 gives 14 and 6, that is "e6".
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 0xF]);
    }
    return out;
}

constexpr std::string_view kMalformedWarning = "skipping a malformed settings line";

// Checks by a round trip through UTF-16: bytes that do not come back exactly as they went in are
// not taken as UTF-8.
bool IsUtf8(std::string_view bytes) {
    return ToUtf8(FromUtf8(bytes)) == bytes;
}

// Splits at the first two tabs only; a later tab stays in the value. In "Port<TAB>number<TAB>3306"
// the tabs stand at 4 and 11, so the kind is the 6 characters from 5 and the value starts at 12.
// An empty name is refused.
std::optional<std::pair<std::string, CSettingsFile::Value>> ParseLine(std::string_view line) {
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second == std::string_view::npos || first == 0) {
        return std::nullopt;
    }
    const std::string_view name = line.substr(0, first);
    const std::string_view kind = line.substr(first + 1, second - first - 1);
    const std::string_view raw = line.substr(second + 1);
    CSettingsFile::Value value;
    if (kind == "number") {
        value.kind = CSettingsFile::Kind::kNumber;
        const auto [end_ptr, error] =
            std::from_chars(raw.data(), raw.data() + raw.size(), value.number);
        // from_chars stops at the first character it cannot use, so "12x" is caught by the end
        // pointer, and 4294967296, one past the 32-bit range, by the error.
        if (error != std::errc() || end_ptr != raw.data() + raw.size() || raw.empty()) {
            return std::nullopt;
        }
    } else if (kind == "text") {
        value.kind = CSettingsFile::Kind::kText;
        auto text = UnescapeLine(raw);
        if (!text) {
            return std::nullopt;
        }
        value.bytes = std::move(*text);
    } else if (kind == "binary") {
        value.kind = CSettingsFile::Kind::kBinary;
        auto bytes = FromHex(raw);
        if (!bytes) {
            return std::nullopt;
        }
        value.bytes = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return std::pair{std::string(name), std::move(value)};
}

// One warning per malformed line and file for the life of the process: the files are read anew
// for every value.
void WarnOnce(const std::filesystem::path& file, const CSettingsFile::Contents& contents) {
    static std::mutex lock;
    static std::set<std::string> warned;
    const std::lock_guard<std::mutex> guard(lock);
    for (std::size_t i = 0; i < contents.malformed.size(); ++i) {
        const std::string where =
            file.string() + ":" + std::to_string(contents.malformed_line_numbers[i]);
        // The line's text is part of the key, so a line that was edited but is still malformed is
        // warned about again.
        if (!contents.malformed_warnings[i].empty() &&
            warned.insert(where + "\n" + contents.malformed[i]).second) {
            std::cerr << "venlora: " << where << ": " << contents.malformed_warnings[i] << "\n";
        }
    }
}

void WriteValues(std::ostream& out, const CSettingsFile::Values& values) {
    using Kind = CSettingsFile::Kind;
    // The map is ordered, so the values come out sorted by name, whatever their order in the file
    // read.
    for (const auto& [name, value] : values) {
        switch (value.kind) {
            case Kind::kNumber:
                out << name << "\tnumber\t" << value.number << '\n';
                break;
            case Kind::kText:
                out << name << "\ttext\t" << EscapeLine(value.bytes) << '\n';
                break;
            case Kind::kBinary:
                out << name << "\tbinary\t" << ToHex(value.bytes) << '\n';
                break;
        }
    }
}

}  // namespace

CSettingsFile::Contents CSettingsFile::Parse(std::string_view content) {
    Contents contents;
    const auto keep_malformed = [&contents](std::string_view raw, int number,
                                            std::string_view warning) {
        contents.malformed.emplace_back(raw);
        contents.malformed_line_numbers.push_back(number);
        contents.malformed_warnings.emplace_back(warning);
    };
    // Values go to the part of the file their line stands in; nowhere after a section whose name
    // cannot be read.
    Values* current = &contents.values;
    std::size_t start = 0;
    int number = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        // The line as it stands, carriage returns and all: a malformed one is written back so.
        const std::string_view raw = content.substr(start, end - start);
        // On a last line without a line feed this passes the end of the content and stops the
        // loop.
        start = end + 1;
        ++number;
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Tested before the encoding, so a comment line in another encoding gives no warning.
        // Skipped lines have been counted already, which keeps the warnings' line numbers right.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const bool utf8 = IsUtf8(line);
        // "[]" names nothing and falls through to be malformed. A line with a tab is left to
        // ParseLine, since a value's name may itself begin with a bracket.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']' &&
            line.find('\t') == std::string_view::npos) {
            if (!utf8) {
                // The site could be neither shown nor chosen by its name.
                keep_malformed(raw, number,
                               "the section name is not UTF-8 (save the file as UTF-8): the "
                               "section is not offered, and its lines are not read");
                current = nullptr;
                continue;
            }
            const std::string name(line.substr(1, line.size() - 2));
            const auto known = std::find_if(contents.sections.begin(), contents.sections.end(),
                                            [&](const Section& s) { return s.name == name; });
            if (known == contents.sections.end()) {
                // Growing the vector may move the sections and leave the current pointer dangling,
                // so it is set anew right after.
                contents.sections.push_back(Section{name, {}});
                current = &contents.sections.back().values;
            } else {
                // A section name that comes again continues the earlier section; for a value given
                // twice the later line wins.
                current = &known->values;
            }
            continue;
        }
        if (current == nullptr) {
            // Said with the section's name.
            keep_malformed(raw, number, {});
        } else if (!utf8) {
            keep_malformed(raw, number,
                           "skipping a settings line that is not UTF-8 (save the file as UTF-8)");
        } else if (auto parsed = ParseLine(line)) {
            current->insert_or_assign(std::move(parsed->first), std::move(parsed->second));
        } else {
            keep_malformed(raw, number, kMalformedWarning);
        }
    }
    return contents;
}

std::string CSettingsFile::Format(const Contents& contents) {
    std::ostringstream out;
    out << "# Venlora settings: name, kind (number, text or binary) and value, tab-separated.\n";
    // The order matters: a malformed line may be a section header that cannot be read, and any
    // value written after it would be lost to the next Parse. The readable sections can follow, as
    // each header starts a part of its own.
    WriteValues(out, contents.values);
    for (const std::string& line : contents.malformed) {
        out << line << '\n';
    }
    for (const Section& section : contents.sections) {
        out << "\n[" << section.name << "]\n";
        WriteValues(out, section.values);
    }
    return out.str();
}

namespace {

// A file that cannot be opened gives empty contents. It is opened as binary so that carriage
// returns reach Parse unchanged.
CSettingsFile::Contents ReadContents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    CSettingsFile::Contents contents = CSettingsFile::Parse(content.str());
    WarnOnce(file, contents);
    return contents;
}

}  // namespace

// Gives only the values before the first section; Load gives the sections too.
CSettingsFile::Values CSettingsFile::Read(const std::filesystem::path& file) {
    return ReadContents(file).values;
}

CSettingsFile::Contents CSettingsFile::Load(const std::filesystem::path& file) {
    return ReadContents(file);
}

// The value goes before the first section, replacing one of the same name whatever its kind;
// values within sections are left alone.
bool CSettingsFile::Store(const std::filesystem::path& file, std::string_view name, Value value) {
    Contents contents = ReadContents(file);
    contents.values.insert_or_assign(std::string(name), std::move(value));
    const std::string content = Format(contents);

    std::error_code error;
    // A failure here is not looked at, because replacing the file then fails as well and its
    // result is what the caller gets.
    std::filesystem::create_directories(file.parent_path(), error);
    return ReplaceOwnerOnlyFile(file, content);
}
