#pragma once

#include <QDialog>

class QLineEdit;

// Dialog 248 "投票选项信息": one option of a poll, its text and its value. The vote count is the
// site's and is written back as loaded.
class CPollOptionDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kNameId = 1002;
    static constexpr int kValueId = 1015;

    // option_id 0 edits a new option of the poll poll_id; an existing option keeps its own poll.
    CPollOptionDlg(int option_id, int poll_id, QWidget* owner = nullptr);

    // The stored option's key after a successful save.
    int OptionId() const { return option_id_; }
    int PollId() const { return poll_id_; }

    void accept() override;

  private:
    int option_id_;
    int poll_id_;
    QLineEdit* name_;
    QLineEdit* value_;
};
