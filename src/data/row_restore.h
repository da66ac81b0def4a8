#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/history_entry.h"

class CDbConnection;

// The insert that puts a deleted row back as the history recorded it: its own key, and every
// column of the table with its recorded value, including those the table's own insert stamps
// (the time of the insert) or leaves to the server (a view count). A recorded empty value of a
// column that holds no text (a number, a date) is NULL where the column takes NULL, else the
// column's default; columns the table lacks (read from other tables by a select) are left out,
// and so is a secret (a password), which the history never held. One statement reads the table's
// columns first; nothing when they cannot be read.
std::optional<std::u16string> RestoreInsertSql(CDbConnection& db, std::u16string_view table,
                                               std::u16string_view key_column, std::int64_t key,
                                               const std::vector<HistoryChange>& recorded);
