#pragma once

#include <filesystem>
#include <string>

// The tunnels' own folders in the user's runtime folder are named for the console that made them
// (venlora-ssh-<process>-<start>-XXXXXX: its process number and when it started). A console ended
// by a signal cannot remove its folder (with ssh's log, or a host key it was offered while the
// operator was asked): the next one removes every folder whose console is gone.
class CTunnelFolders {
  public:
    // The mkdtemp pattern of a new folder of this process in runtime.
    static std::string NewFolderPattern(const std::filesystem::path& runtime);
    // Removes the tunnel folders in runtime whose console is gone (or whose process number
    // belongs to a later process by now); folders of a running console, and others, stay.
    static void RemoveAbandoned(const std::filesystem::path& runtime);
};
