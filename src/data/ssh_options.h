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
    // Where an accepted host key goes when Common() names known_hosts itself; empty otherwise
    // (ssh's configuration decides).
    static std::filesystem::path OwnKnownHosts();
    // A file name as the value of an -o option ("UserKnownHostsFile=" + FileValue(path)): ssh
    // splits such a value at blanks, reads quotes and backslashes, and expands "%" sequences in
    // file names, so the name goes in double quotes with '"', '\' and '\'' escaped and "%"
    // doubled.
    static std::string FileValue(const std::filesystem::path& file);
};
