#pragma once

#include <filesystem>

// Starts the history of changes for the logged-in operator's session (server, database, operator,
// this computer's name): into the site's shared history when the deployment says SharedHistory 1,
// else into the file. The first failure to write it is reported once in a message box, and saves
// go on.
void StartChangeHistory(const std::filesystem::path& file);
