#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "site/upload_batch.h"

// Runs upload batches to the end and gathers their results, for tests.
class UploadRun {
  public:
    // The results in list order, once the batch ended (or the time ran out: fewer results).
    static std::vector<CUploadBatch::Result> All(
        const CUploadPlace& place, std::vector<CUploadBatch::Item> items,
        CUploadBatch::Listener listener = {},
        std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::mutex mutex;
        std::condition_variable ended;
        std::vector<CUploadBatch::Result> results;
        bool done = false;
        listener.finished = [&](const CUploadBatch::Result& result) {
            std::lock_guard lock(mutex);
            results.push_back(result);
        };
        listener.all_finished = [&] {
            {
                std::lock_guard lock(mutex);
                done = true;
            }
            ended.notify_all();
        };
        CUploadBatch batch(place, std::move(items), std::move(listener));
        std::unique_lock lock(mutex);
        ended.wait_for(lock, limit, [&] { return done; });
        return results;
    }

    // Starts a batch and stops it once the temporary file partial holds more than min_bytes (or
    // after 20 s); the results gathered by the batch's end. began: whether the file was seen.
    static std::vector<CUploadBatch::Result> StoppedMidway(const CUploadPlace& place,
                                                           std::vector<CUploadBatch::Item> items,
                                                           const std::filesystem::path& partial,
                                                           std::uintmax_t min_bytes, bool& began) {
        std::mutex mutex;
        std::vector<CUploadBatch::Result> results;
        CUploadBatch::Listener listener;
        listener.finished = [&](const CUploadBatch::Result& result) {
            std::lock_guard lock(mutex);
            results.push_back(result);
        };
        {
            CUploadBatch batch(place, std::move(items), listener);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            std::error_code error;
            began = false;
            while (!began && std::chrono::steady_clock::now() < limit) {
                // A file not there (yet, or no more) gives an error, not a size.
                const std::uintmax_t size = std::filesystem::file_size(partial, error);
                began = !error && size > min_bytes;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            batch.Cancel();
        }
        std::lock_guard lock(mutex);
        return results;
    }
};

// Picture-like files of given sizes with random bytes.
inline std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder tree (relative paths), sorted.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) {
        return names;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}
