/*
 * Gathers the lines of a script into a statement until a line's last visible character is a
 * semicolon; a semicolon in mid-line does not split.
 */
#include "data/sql_script.h"

std::vector<std::string> SplitSqlScript(std::string_view script) {
    std::vector<std::string> statements;
    std::string statement;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string_view::npos) {
            end = script.size();
        }
        const std::string_view line = script.substr(start, end - start);
        start = end + 1;
        // Once a statement has begun, blank and comment lines stay part of it.
        if (statement.empty() && (line.find_first_not_of(" \t\r") == std::string_view::npos ||
                                  line.substr(0, 2) == "--")) {
            continue;
        }
        statement.append(line);
        statement.push_back('\n');
        const std::size_t last = line.find_last_not_of(" \t\r");
        if (last != std::string_view::npos && line[last] == ';') {
            statements.push_back(std::move(statement));
            // A moved-from string has no specified value, and the test for a new statement needs
            // it empty.
            statement.clear();
        }
    }
    return statements;
}
