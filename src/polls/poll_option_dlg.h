#pragma once

#include "data/record.h"
#include "shell/record_editor.h"

class QLabel;
class QLineEdit;

// Dialog 248 "投票选项信息": one option of a poll, its text and its value. The vote count is the
// site's and is written back as loaded.
class CPollOptionDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kNameId = 1002;
    static constexpr int kValueId = 1015;

    // option_id 0 edits a new option of the poll poll_id; an existing option keeps its own poll.
    CPollOptionDlg(int option_id, int poll_id, QWidget* owner = nullptr);

    // The stored option's key after a successful save.
    int OptionId() const { return static_cast<int>(Key()); }
    int PollId() const { return Loaded().GetInt(u"voteid"); }

  private:
    void PrepareNew(CRecord& row) override;
    // A value the column cannot hold is refused with message 208, never cut to fit.
    bool Validate() override;

    int poll_id_;
    QLineEdit* name_;
    QLineEdit* value_;
    QLabel* value_label_ = nullptr;
};
