/*
 * The constructor sets path_ only once mkdtemp has succeeded, so the destructor reads an empty
 * path_ as nothing to delete.
 */
#include "site/private_folder.h"

#include <stdlib.h>

#include <iostream>
#include <string>
#include <system_error>

CPrivateFolder::CPrivateFolder(const char* prefix) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / prefix).string() + "-XXXXXX";
    // Replaces the six X's inside pattern itself, which then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "venlora: cannot make a temporary folder in " << base.string() << "\n";
        return;
    }
    path_ = pattern;
}

CPrivateFolder::~CPrivateFolder() {
    if (!path_.empty()) {
        std::error_code error;
        // Filesystem errors land in error; thrown from a destructor, they would end the program.
        std::filesystem::remove_all(path_, error);
    }
}
