#pragma once

#include <optional>
#include <string>
#include <string_view>

// The table (or database, or procedure) a statement was refused on for lack of a right, from the
// server's error number and text ("SELECT command denied to user 'x'@'h' for table `db`.`news`"
// gives "news"); nothing when the error is no refusal of a right. A refusal whose text names
// nothing gives an empty name.
std::optional<std::u16string> DeniedTable(unsigned error, std::string_view text);
