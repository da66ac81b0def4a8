#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs a program found on PATH with the arguments (argv[0] included), feeds it input on standard
// input, and returns what it wrote on standard output; nothing when it could not be started or did
// not exit with status 0. Its standard error is discarded. The input must be small (it is written
// whole before the output is read).
std::optional<std::string> ProgramOutput(const std::vector<std::string>& argv,
                                         const std::string& input = {});
