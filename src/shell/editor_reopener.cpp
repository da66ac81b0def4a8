/*
 * Keeps a table from an editor's kind to the function that opens a draft in it again. Register
 * wraps a maker of modal editors in such a function and stores it through RegisterRestore, where a
 * second registration of a kind replaces the first. Open finds the function by the draft's editor
 * name and passes on its result.
 */
#include "shell/editor_reopener.h"

#include <map>

#include "data/edit_draft.h"
#include "shell/modal_runner.h"
#include "shell/record_editor.h"

namespace {

std::map<std::string, CEditorReopener::Restore, std::less<>>& Restorers() {
    static std::map<std::string, CEditorReopener::Restore, std::less<>> restorers;
    return restorers;
}

}  // namespace

void CEditorReopener::Register(std::string kind, Make make) {
    RegisterRestore(std::move(kind), [make = std::move(make)](const CEditDraft& draft,
                                                              const std::filesystem::path& file,
                                                              QWidget* owner) {
        // The draft waits in CRecordEditor for the next editor made, so it is set just before make
        // and cleared right after; otherwise an editor opened later could pick it up.
        CRecordEditor::RestoreNext(draft, file);
        const std::unique_ptr<CRecordEditor> editor = make(draft.key, draft.params, owner);
        CRecordEditor::RestoreNext(std::nullopt);
        if (!editor || editor->RestoreDeclined() || !editor->Readable()) {
            return Opened::kNot;
        }
        CModalRunner::Run(*editor);
        return Opened::kClosed;
    });
}

void CEditorReopener::RegisterRestore(std::string kind, Restore restore) {
    Restorers().insert_or_assign(std::move(kind), std::move(restore));
}

bool CEditorReopener::Knows(std::string_view kind) {
    return Restorers().find(kind) != Restorers().end();
}

CEditorReopener::Opened CEditorReopener::Open(const CEditDraft& draft,
                                              const std::filesystem::path& file, QWidget* owner) {
    const auto found = Restorers().find(draft.editor);
    if (found == Restorers().end()) {
        return Opened::kNot;
    }
    return found->second(draft, file, owner);
}
