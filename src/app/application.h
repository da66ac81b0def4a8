#pragma once

// The start-up sequence: login, main window with its saved placement, event loop. Returns the
// program's exit code (0 when the login is cancelled).
int RunApplication(int& argc, char** argv);
