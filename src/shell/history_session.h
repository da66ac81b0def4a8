#pragma once

#include <filesystem>

// Starts the history of changes for the logged-in operator's session (server, database, operator)
// into the file; the first failure to write it is reported once in a message box, and saves go on.
void StartChangeHistory(const std::filesystem::path& file);
