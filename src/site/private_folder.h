#pragma once

#include <filesystem>

// A folder of this process's own under the system's temporary folder ($TMPDIR, else /tmp), that
// only its owner may enter (mode 700, made by mkdtemp), removed with everything in it when the
// object goes. Path() is empty when it could not be made.
class CPrivateFolder {
  public:
    // prefix names the folder ("venlora-pictures" gives venlora-pictures-XXXXXX).
    explicit CPrivateFolder(const char* prefix);
    ~CPrivateFolder();
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
