#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CEditDraft;
class CRecordEditor;
class QWidget;

// How each kind of editor is opened again with a draft left behind, by the editor's class name.
// Only the kinds registered here keep drafts.
class CEditorReopener {
  public:
    // A modal editor made from the key and what it was opened with besides.
    using Make = std::function<std::unique_ptr<CRecordEditor>(
        std::int64_t key, const std::vector<std::int64_t>& params, QWidget* owner)>;
    // What opens the draft; it tells whether the draft was settled while it ran (an editor that
    // closed) or is now open beside the list (a view), which then closes.
    enum class Opened { kClosed, kBeside, kNot };
    using Restore = std::function<Opened(const CEditDraft& draft, const std::filesystem::path& file,
                                         QWidget* owner)>;

    static void Register(std::string kind, Make make);
    static void RegisterRestore(std::string kind, Restore restore);
    static bool Knows(std::string_view kind);
    // Opens the draft in its editor (the draft file being file); kNot for a kind nobody
    // registered, or when the editor could not be shown.
    static Opened Open(const CEditDraft& draft, const std::filesystem::path& file, QWidget* owner);
};
