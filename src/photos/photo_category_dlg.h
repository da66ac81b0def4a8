#pragma once

#include <memory>

#include "shell/record_editor.h"

class CFolderField;

// Dialog 234 "照片栏目信息": one gallery category. A new category goes under the parent the view
// names; an existing one keeps the parent of its row.
class CPhotoCategoryDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kParentId = 1112;
    static constexpr int kNameId = 1002;
    static constexpr int kPathId = 1115;
    static constexpr int kDateId = 1113;
    static constexpr int kHandlerId = 1117;
    static constexpr int kCopyrightId = 1114;

    // category_id 0 edits a new category under parent_id.
    CPhotoCategoryDlg(int category_id, int parent_id, QWidget* owner = nullptr);
    ~CPhotoCategoryDlg() override;

    // The stored category's id after a successful save.
    int CategoryId() const { return static_cast<int>(Key()); }
    int ParentId() const { return parent_id_; }

  private:
    void PrepareNew(CRecord& row) override;
    bool Validate() override;

    int parent_id_;
    std::unique_ptr<CFolderField> folder_;
};
