#include "shell/editor_reopener.h"

#include <map>

#include "shell/record_editor.h"

namespace {

std::map<std::string, CEditorReopener::Make, std::less<>>& Makers() {
    static std::map<std::string, CEditorReopener::Make, std::less<>> makers;
    return makers;
}

}  // namespace

void CEditorReopener::Register(std::string kind, Make make) {
    Makers().insert_or_assign(std::move(kind), std::move(make));
}

bool CEditorReopener::Knows(std::string_view kind) {
    return Makers().find(kind) != Makers().end();
}

std::unique_ptr<CRecordEditor> CEditorReopener::Open(std::string_view kind, std::int64_t key,
                                                     const std::vector<std::int64_t>& params,
                                                     QWidget* owner) {
    const auto found = Makers().find(kind);
    if (found == Makers().end()) {
        return nullptr;
    }
    return found->second(key, params, owner);
}
