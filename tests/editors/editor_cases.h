#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// One editor of the console, opened on a stored row that holds the values a real site holds.
struct EditorCase {
    std::string name;
    std::u16string table;
    std::u16string key_column;
    // Rows the edited row refers to (an album for a song, a forum for an announcement), then the
    // edited row itself, as statements; the key is the insert id of the last one.
    std::vector<std::u16string> statements;
    // The editor on the stored key, as its view opens it.
    std::function<std::unique_ptr<QDialog>(int key)> open;
};

// Test output names the case, not its bytes.
inline void PrintTo(const EditorCase& c, std::ostream* out) {
    *out << c.name;
}

// Every editor's cases.
const std::vector<EditorCase>& AllEditorCases();
// A case's name as a test name: letters and digits, "_" for the rest.
std::string EditorCaseTestName(const EditorCase& c);

// Texts the site holds and the editors must give back unchanged: bare LF, bare CR, CR LF, a
// no-break space, the Unicode line and paragraph separators, an emoji and trailing blanks.
extern const std::u16string kHardText;
// The same without line breaks, for columns a single-line field shows.
extern const std::u16string kHardLine;
// A value as a quoted, escaped SQL literal.
std::u16string Literal(std::u16string_view text);
