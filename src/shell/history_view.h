#pragma once

#include "shell/manage_view.h"

class QLabel;

// "历史记录": the local history of changes, newest first, one line per changed row. 查看 (and
// activating a line) shows that change's columns before and after side by side. The list is read
// from the history file, never from the site database.
class CHistoryView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32830;
    static constexpr int kListId = 1201;
    static constexpr int kCountId = 1202;
    static constexpr int kShowId = 1203;

    // The columns of a line.
    enum Column { kTime, kOperator, kServer, kDatabase, kTable, kKey, kAction, kColumns };

    explicit CHistoryView(QWidget* parent = nullptr);

    // Shows the changed columns of the selected line's entry.
    void ShowSelected();

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;
    void ActivateRow(int row) override;

  private:
    void ShowEntry(int row);

    QLabel* count_ = nullptr;
};
