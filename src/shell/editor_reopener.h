#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRecordEditor;
class QWidget;

// How each kind of editor is opened again on a row, for a draft left behind: the editor's class
// name, and a function that makes it from the key and what it was opened with besides. Only the
// editors registered here keep drafts.
class CEditorReopener {
  public:
    using Make = std::function<std::unique_ptr<CRecordEditor>(
        std::int64_t key, const std::vector<std::int64_t>& params, QWidget* owner)>;

    static void Register(std::string kind, Make make);
    static bool Knows(std::string_view kind);
    // Null for a kind nobody registered.
    static std::unique_ptr<CRecordEditor> Open(std::string_view kind, std::int64_t key,
                                               const std::vector<std::int64_t>& params,
                                               QWidget* owner);
};
