#pragma once

#include <string>
#include <vector>

// Runs a program to its end (no shell; argv[0] found on PATH) with the input given (small: it is
// written whole before the program starts) or nothing on its standard input, and gives what it
// wrote. A program still running after the time given is killed.
struct CProgramRun {
    // The exit code; -1 when it could not start, was killed, or ran out of time.
    int status = -1;
    bool timed_out = false;
    std::string output;  // standard output, then (when asked) standard error mixed in

    static CProgramRun Run(const std::vector<std::string>& argv, int timeout_ms,
                           bool with_errors = false,
                           const std::vector<std::string>& environment = {},
                           const std::string& input = {});
};
