#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/edit_draft.h"

// The drafts of one administrator on one site: a folder of the user's state folder
// (<state>/drafts/<identity>), owner-only, one file per open editor. A file is named for the
// console that writes it (<process>-<start>-<number>.draft), so that the drafts of a console still
// running are never offered to another, and those of one that ended without removing them (killed,
// power gone, session ended) are.
class CDraftFolder {
  public:
    struct Owner {
        std::u16string site;
        std::u16string server;
        std::u16string database;
        std::u16string operator_name;
    };
    struct LeftBehind {
        std::filesystem::path file;
        CEditDraft draft;
    };

    CDraftFolder(const std::filesystem::path& state_folder, Owner owner);

    // The folder of the drafts of the session, set at log-in; none while drafts are not kept.
    static void SetCurrent(std::optional<CDraftFolder> folder);
    static const CDraftFolder* Current();

    const std::filesystem::path& Path() const { return path_; }
    const Owner& Who() const { return owner_; }
    // A draft with the owner filled in.
    CEditDraft NewDraft() const;

    // A new file name of this console.
    std::filesystem::path NewFile() const;
    // The drafts whose console is gone, oldest first; files that are not drafts of this owner
    // are left alone.
    std::vector<LeftBehind> LeftBehindDrafts() const;
    // Takes a draft left behind for this console: it moves to a name of its own, so that no other
    // console offers it meanwhile. Nothing when it is gone (another console took it).
    std::optional<std::filesystem::path> Claim(const std::filesystem::path& file) const;

    // Writes the file atomically (a temporary file, flushed, then renamed over it), readable by
    // its owner only, in a folder (made when missing) that only its owner may enter.
    static bool WriteFile(const std::filesystem::path& file, const std::string& text);
    static void RemoveFile(const std::filesystem::path& file);
    static std::optional<std::string> ReadFile(const std::filesystem::path& file);

  private:
    std::filesystem::path path_;
    Owner owner_;
};
