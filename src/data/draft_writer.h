#pragma once

#include <filesystem>
#include <string>

// Writes and removes draft files on a thread of its own, so that the interface never waits for
// the disk. Each file gets its requests in the order they were made; a request for a file not yet
// taken up replaces the one before it (only the newest text matters).
class CDraftWriter {
  public:
    static void Write(const std::filesystem::path& file, std::string text);
    static void Remove(const std::filesystem::path& file);
    // Waits until every request made so far is done (program end, tests).
    static void WaitUntilIdle();
};
