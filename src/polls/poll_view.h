#pragma once

#include <QItemSelection>

#include "shell/manage_view.h"

class QPushButton;

// Dialog 245 "投票管理": every poll on the left, the options of the poll selected last on the
// right. Polls are never deleted; 1064 enables or disables the selected one instead. The poll
// list is the view's main list; the option list has its own rows and editor, and shows each
// option's share of the votes as a bar beside its count.
class CPollView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32828;
    static constexpr int kPollListId = 1126;
    static constexpr int kOptionListId = 1127;
    static constexpr int kSwitchId = 1064;
    static constexpr int kNewOptionId = 1130;
    static constexpr int kEditOptionId = 1129;
    static constexpr int kDeleteOptionId = 1128;

    // The columns of a poll line.
    enum Column { kName, kMultipleChoice, kAnonymous, kStatus, kStartTime };

    explicit CPollView(QWidget* parent = nullptr);
    ~CPollView() override;

    CReportList* Options() const { return options_; }

    void LoadOptions(int poll_id);
    // Enables the selected poll when it is disabled and disables it otherwise.
    void SwitchSelectedPoll();

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    std::vector<std::u16string> TablesShown() const override;
    bool RunEditor(std::int64_t& id) override;

  private:
    int SelectedPoll() const;
    bool RunOptionEditor(std::int64_t& id);
    void PollsSelected(const QItemSelection& selected);
    // Names the switch's action: "禁用投票" for an enabled poll, "启用投票" for a disabled one.
    void LabelSwitch(bool enabled);

    QPushButton* switch_ = nullptr;
    CReportList* options_ = nullptr;
    std::unique_ptr<CRowActions> option_rows_;
};
