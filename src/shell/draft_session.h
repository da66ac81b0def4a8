#pragma once

// Keeps the drafts of the logged-in administrator's editors in his folder for the site (server,
// database, site name, administrator), from the log-in on.
void StartEditDrafts();
