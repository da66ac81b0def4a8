#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The ssh options that make ssh read the operator's own files. ssh takes "~" from the password
// database, not from $HOME; when $HOME names another folder (a second profile, a test) the
// configuration, known_hosts and default keys of $HOME are named on the command line, so that
// ssh never reads or writes another home's files.
struct CSshOptions {
    static std::filesystem::path Home();
    // True when $HOME is not the password database's home for this user.
    static bool HomeIsOwnChoice();
    // Options for every ssh run, before the destination.
    static std::vector<std::string> Common();
};
