#pragma once

#include "shell/manage_view.h"

// Dialog 233 "Zavu迷之星管理": every fan-star applicant, one line each; the template row is never
// listed. New, Edit and line activation open the star editor.
class CStarView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32812;
    static constexpr int kListId = 1085;
    static constexpr int kChangeNumberId = 1008;

    explicit CStarView(QWidget* parent = nullptr);

    // Button 1008: asks for the selected published star's number with the editor's prompt,
    // prefilled with the number it has, and stores the answer.
    void ChangeNumber();

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;
    // 1008 follows the selection, and only a published star has a number to change.
    void SelectionChanged() override;
};
