/*
 * Reads and writes named settings in two files of one directory: names on the deployment lists go
 * to the deployment file, all others to the user's file. A read passes through Lookup, which for
 * deployment names prefers the section of the chosen site, and then checks that the stored kind is
 * the one asked for. The chosen site is shared by the whole process, so choosing one changes what
 * every CSettings object reads from then on.
 */
#include "data/settings.h"

#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "data/settings_file.h"
#include "data/utf.h"

namespace {

// A name missing from both lists is looked for in the user's file. The count must match the
// entries: too many do not compile, and too few leave empty names that an empty argument would
// match.
constexpr std::array<std::string_view, 17> kDeploymentNames = {
    "DefaultServer",       "DatabaseName",    "DatabaseAccount",      "DatabasePassword",
    "PrivilegedOperators", "ForumHost",       "DatabaseTls",          "DatabaseTlsCa",
    "SiteWebAddress",      "SharedHistory",   "HistoryRetentionDays", "SshHost",
    "SshDatabaseAddress",  "DatabaseServers", "DatabaseLogin",        "DatabaseAccountPrefix",
    "IdleLockMinutes"};
// The site's picture upload place and its account (CUploadPlace), and the cap on the pictures
// that go up (CPicturePreparer).
constexpr std::array<std::string_view, 5> kUploadNames = {"SiteUploadAddress", "SiteUploadAccount",
                                                          "SiteUploadPassword", "SiteUploadTlsCa",
                                                          "PhotoMaxSide"};

// Secrets of the deployment file: used only while the file is readable by its owner alone.
bool IsDeploymentSecret(std::string_view name) {
    return name == "DatabasePassword" || name == "SiteUploadPassword";
}

struct ChosenSiteHolder {
    std::mutex lock;
    std::string site;  // UTF-8
};

ChosenSiteHolder& Chosen() {
    static ChosenSiteHolder holder;
    return holder;
}

// Returns a copy, so the lock is not held while files are read.
std::string ChosenSiteName() {
    ChosenSiteHolder& chosen = Chosen();
    const std::lock_guard<std::mutex> guard(chosen.lock);
    return chosen.site;
}

// The site's section wins over the values outside the sections, and a name the section lacks falls
// back to those. With site "a" chosen, a DatabaseName in section "a" is returned; if only the top
// of the file has one, that is returned. The file is loaded at each call.
std::optional<CSettingsFile::Value> Lookup(const std::filesystem::path& file, std::string_view name,
                                           bool deployment) {
    CSettingsFile::Contents contents = CSettingsFile::Load(file);
    if (deployment) {
        const std::string site = ChosenSiteName();
        for (CSettingsFile::Section& section : contents.sections) {
            // With no site chosen no section is consulted, not even one with an empty name.
            if (!site.empty() && section.name == site) {
                if (const auto found = section.values.find(name); found != section.values.end()) {
                    return std::move(found->second);
                }
            }
        }
    }
    const auto found = contents.values.find(name);
    if (found == contents.values.end()) {
        return std::nullopt;
    }
    // Moving is fine here because contents is this call's own copy.
    return std::move(found->second);
}

// Like a database client's password file: a secret that others can read is not used.
bool ReadableByOwnerOnly(const std::filesystem::path& file, std::string_view name) {
    struct stat info {};
    // A file whose mode cannot be read counts as readable by others, so its secret is not used.
    if (stat(file.c_str(), &info) != 0) {
        return false;
    }
    // Any single bit for group or others is enough: mode 0640 leaves 0040 and is refused, 0600
    // leaves 0 and passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        std::cerr << "venlora: ignoring " << name << " in " << file.string()
                  << ": the file is readable by group or others (chmod 600 it)\n";
        return false;
    }
    return true;
}

}  // namespace

CSettings::CSettings() : CSettings(DefaultDirectory()) {}

// Both file paths are built from directory_, so the class must declare directory_ before them:
// members are initialized in the order of declaration.
CSettings::CSettings(std::filesystem::path directory)
    : directory_(std::move(directory)),
      user_file_(directory_ / "settings"),
      deployment_file_(directory_ / "deployment") {}

// The first usable variable decides: VENLORA_CONFIG_DIR is taken as it is, while the other two get
// a subdirectory. With only HOME=/home/u set, the result is /home/u/.config/venlora.
std::filesystem::path CSettings::DefaultDirectory() {
    if (const char* own = std::getenv("VENLORA_CONFIG_DIR"); own != nullptr && *own != '\0') {
        return own;
    }
    // A relative XDG_CONFIG_HOME is passed over, as the XDG base directory rules ask.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
        return std::filesystem::path(xdg) / "venlora";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the path is relative to the working directory.
    return std::filesystem::path(home != nullptr ? home : ".") / ".config" / "venlora";
}

std::filesystem::path CSettings::UserFile() const {
    return user_file_;
}

std::filesystem::path CSettings::DeploymentFile() const {
    return deployment_file_;
}

bool CSettings::IsDeploymentName(std::string_view name) {
    for (const std::string_view deployment : kDeploymentNames) {
        if (deployment == name) {
            return true;
        }
    }
    for (const std::string_view deployment : kUploadNames) {
        if (deployment == name) {
            return true;
        }
    }
    return false;
}

// Reads and writes both choose their file here, so a name cannot be written to one file and read
// from the other.
const std::filesystem::path& CSettings::FileFor(std::string_view name) const {
    return IsDeploymentName(name) ? deployment_file_ : user_file_;
}

std::optional<std::uint32_t> CSettings::ReadDword(std::string_view name) const {
    const auto value = Lookup(FileFor(name), name, IsDeploymentName(name));
    // A value of another kind counts as absent. The kind is tested after the lookup, so a site's
    // value of the wrong kind hides a good one outside the sections.
    if (!value || value->kind != CSettingsFile::Kind::kNumber) {
        return std::nullopt;
    }
    return value->number;
}

bool CSettings::WriteDword(std::string_view name, std::uint32_t value) {
    CSettingsFile::Value stored;
    stored.kind = CSettingsFile::Kind::kNumber;
    stored.number = value;
    return CSettingsFile::Store(FileFor(name), name, std::move(stored));
}

std::optional<std::u16string> CSettings::ReadText(std::string_view name) const {
    const auto value = Lookup(FileFor(name), name, IsDeploymentName(name));
    if (!value || value->kind != CSettingsFile::Kind::kText) {
        return std::nullopt;
    }
    // Asked only once a text value was found, so the warning does not appear for a secret the file
    // does not hold.
    if (IsDeploymentSecret(name) && !ReadableByOwnerOnly(deployment_file_, name)) {
        return std::nullopt;
    }
    std::u16string text = FromUtf8(value->bytes);
    // The limit counts UTF-16 units after decoding, not bytes in the file; a longer text is
    // refused whole rather than cut.
    if (text.size() > kMaxTextLength) {
        return std::nullopt;
    }
    return text;
}

bool CSettings::WriteText(std::string_view name, std::u16string_view text) {
    CSettingsFile::Value stored;
    stored.kind = CSettingsFile::Kind::kText;
    stored.bytes = ToUtf8(text);
    return CSettingsFile::Store(FileFor(name), name, std::move(stored));
}

std::optional<std::string> CSettings::ReadBinary(std::string_view name) const {
    const auto value = Lookup(FileFor(name), name, IsDeploymentName(name));
    if (!value || value->kind != CSettingsFile::Kind::kBinary) {
        return std::nullopt;
    }
    return value->bytes;
}

bool CSettings::WriteBinary(std::string_view name, std::string_view bytes) {
    CSettingsFile::Value stored;
    stored.kind = CSettingsFile::Kind::kBinary;
    stored.bytes.assign(bytes);
    return CSettingsFile::Store(FileFor(name), name, std::move(stored));
}

// The prefix keeps the windows apart: "Main" reads the value "MainWindowPlacement". On false,
// placement is left as the caller set it, so defaults can be filled in beforehand.
bool CSettings::ReadPlacement(std::string_view prefix, WindowPlacement& placement) const {
    const auto bytes = ReadBinary(std::string(prefix) + "WindowPlacement");
    // More bytes than a placement holds are refused; fewer are still laid over it.
    if (!bytes || bytes->size() > WindowPlacement::kByteSize) {
        return false;
    }
    placement.OverlayBytes(*bytes);
    return true;
}

bool CSettings::WritePlacement(std::string_view prefix, const WindowPlacement& placement) {
    return WriteBinary(std::string(prefix) + "WindowPlacement", placement.ToBytes());
}

// Names come from the deployment file's sections, in the order they were loaded; without sections
// the list is empty.
std::vector<std::u16string> CSettings::Sites() const {
    std::vector<std::u16string> sites;
    for (const CSettingsFile::Section& section : CSettingsFile::Load(deployment_file_).sections) {
        sites.push_back(FromUtf8(section.name));
    }
    return sites;
}

// The name is kept in UTF-8 because Lookup compares it with the section names as stored. An empty
// site undoes the choice.
void CSettings::ChooseSite(std::u16string_view site) {
    ChosenSiteHolder& chosen = Chosen();
    const std::lock_guard<std::mutex> guard(chosen.lock);
    chosen.site = ToUtf8(site);
}

std::u16string CSettings::ChosenSite() {
    return FromUtf8(ChosenSiteName());
}

// Gives a setting a separate value per site: "Name" becomes "Name[shop]" while shop is chosen and
// stays "Name" without a site. The bracketed name is not on the deployment lists, so it belongs to
// the user's file.
std::string CSettings::ForChosenSite(std::string_view name) {
    const std::string site = ChosenSiteName();
    if (site.empty()) {
        return std::string(name);
    }
    return std::string(name) + "[" + site + "]";
}
