#pragma once

#include "shell/manage_view.h"

class QPlainTextEdit;

// Dialog 237 "Zavu迷之星模板管理": the profile template in one multi-line edit, reloaded by
// Refresh and stored by Save. It has no list.
class CStarTemplateView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32813;
    static constexpr int kTextId = 1003;
    static constexpr int kSaveId = 1031;

    explicit CStarTemplateView(QWidget* parent = nullptr);

    // Button 1031: stores the edit's text as the template; no message either way.
    bool Save();

  protected:
    void BuildForm() override;
    bool LoadRows() override { return true; }
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;
    // Refresh reads the template into the edit.
    void AfterRefresh() override;

  private:
    QPlainTextEdit* text_ = nullptr;
};
