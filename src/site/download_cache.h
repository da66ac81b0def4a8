#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Fetches the picture at an absolute http or https address into the local cache folder and
// returns the cached file's path; the empty text when the address cannot be split, the host
// cannot be reached, or the server answers anything but 200 (or 304 for a copy already cached).
//
// Each address has one file in the cache. A transfer is written under a temporary name and
// renamed over that file only when it is complete, so a broken transfer never leaves a half file
// that later passes for the picture. When a copy is already cached, the server is asked whether
// it changed since (If-Modified-Since) and an unchanged copy is returned without a new transfer.
std::u16string DownloadToCache(std::u16string_view address);

// $XDG_CACHE_HOME/venlora, else ~/.cache/venlora.
std::filesystem::path DownloadCacheDirectory();
