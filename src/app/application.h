#pragma once

// The start-up sequence: the command line, the deployment file, then log-ins and their main
// windows until one is closed. Returns the program's exit code (0 when a login is cancelled, 1
// without a deployment file, 2 for an option neither the console's nor Qt's).
int RunApplication(int& argc, char** argv);

// Says so (in a message and on standard error) when there is no deployment file where the console
// looks for it: nothing could then be logged in to. False in that case.
bool FindDeployment();

// Log-in, main window and event loop; again after 重新登录 (the main window closes, the login
// dialog shows in the same program, and a new main window opens), until the main window closes
// otherwise (its loop's exit code) or a login is cancelled (0).
int RunSessions();
