#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a script of SQL statements, as the project's schema and sample files are written: each
// statement ends with ";" at the end of a line; blank lines and "--" comment lines between
// statements are skipped.
std::vector<std::string> SplitSqlScript(std::string_view script);
