#pragma once

#include "shell/record_editor.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

// Dialog 247 "投票信息": one poll's title, choice mode, anonymity and enabled switch. It also puts
// the address of the poll's voting page on the clipboard.
class CPollDlg : public CRecordEditor {
    Q_OBJECT
  public:
    static constexpr int kNameId = 1002;
    static constexpr int kSingleChoiceId = 1056;
    static constexpr int kMultipleChoiceId = 1131;
    static constexpr int kAnonymousId = 1133;
    static constexpr int kEnabledId = 1064;
    static constexpr int kCopyAddressId = 1135;

    // poll_id 0 edits a new poll.
    explicit CPollDlg(int poll_id, QWidget* owner = nullptr);

    // The stored poll's key after a successful save.
    int PollId() const { return static_cast<int>(Key()); }

    // Places the poll page's address on the clipboard and says so; nothing is saved.
    void CopyAddress();

  private:
    QLineEdit* name_;
    QRadioButton* single_;
    QRadioButton* multiple_;
    QCheckBox* anonymous_;
    QCheckBox* enabled_;
};
