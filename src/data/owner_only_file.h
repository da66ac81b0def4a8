#pragma once

#include <filesystem>
#include <string_view>

// Replaces the file with the content as one step: written to a temporary file beside it, mode
// 0600 (only its owner may read it, not even for a moment), flushed to the disk, then renamed over
// the file, so that a crash or a power cut leaves the old content or the new, whole. False (and
// the file as it was) when any step fails. The folder must exist.
bool ReplaceOwnerOnlyFile(const std::filesystem::path& file, std::string_view content);
