#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/window_placement.h"

// Named per-user values, each of one kind (number, text, bytes), kept in a small file under the
// user's configuration folder ($VENLORA_CONFIG_DIR, else $XDG_CONFIG_HOME/venlora, else
// ~/.config/venlora). The deployment values (server, database account and password, privileged
// names, forum host) are read the same way from the "deployment" file beside it.
//
// Every call reads or writes the file anew; nothing is cached. Failures are silent: a missing,
// unreadable or damaged file reads as all defaults, a failed write is reported and ignored.
// Writes replace the file atomically, so a crash never leaves half a file.
class CSettings {
  public:
    static constexpr std::size_t kMaxTextLength = 259;

    CSettings();
    explicit CSettings(std::filesystem::path directory);

    static std::filesystem::path DefaultDirectory();
    std::filesystem::path UserFile() const;
    std::filesystem::path DeploymentFile() const;

    // Found only when stored as a number.
    std::optional<std::uint32_t> ReadDword(std::string_view name) const;
    bool WriteDword(std::string_view name, std::uint32_t value);

    // Found only when stored as text of at most 259 characters. DatabasePassword and
    // SiteUploadPassword are found only when the deployment file can be read by its owner alone.
    std::optional<std::u16string> ReadText(std::string_view name) const;
    bool WriteText(std::string_view name, std::u16string_view text);

    std::optional<std::string> ReadBinary(std::string_view name) const;
    bool WriteBinary(std::string_view name, std::string_view bytes);

    // The value "<prefix>WindowPlacement": a shorter value overwrites only the leading bytes of
    // the given record; a longer one is not read.
    bool ReadPlacement(std::string_view prefix, WindowPlacement& placement) const;
    bool WritePlacement(std::string_view prefix, const WindowPlacement& placement);

    static bool IsDeploymentName(std::string_view name);

    // Named sites: a deployment file may hold a section per site. Once a site is chosen, every
    // deployment value is read from its section, and from the lines before the first section
    // when the section does not hold it (values all sites share). With no site chosen, or one the
    // file does not hold, the values before the first section are read, as in a file without
    // sections. The choice holds for the whole process.
    std::vector<std::u16string> Sites() const;
    static void ChooseSite(std::u16string_view site);
    static std::u16string ChosenSite();
    // The name under which a per-user value of one site is kept (the login's server, port and
    // recent servers): the name itself with no site chosen, else the name followed by the chosen
    // site in brackets ("LoginServer[正式站点]"), so that one site's values never show for another.
    static std::string ForChosenSite(std::string_view name);

  private:
    const std::filesystem::path& FileFor(std::string_view name) const;

    std::filesystem::path directory_;
    std::filesystem::path user_file_;
    std::filesystem::path deployment_file_;
};
