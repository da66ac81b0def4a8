#pragma once

#include <QDialog>

class CUserRecord;
class QLabel;
enum class PasswordChange;
class QLineEdit;

// Dialog 207: changes an administrator's password. With reset set (from the administrator list)
// the old password is neither shown nor checked.
class CPasswordDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 207;
    static constexpr int kOldId = 1038;
    static constexpr int kNewId = 1037;
    static constexpr int kConfirmId = 1036;
    // The count of characters typed into the new password, and the most its column holds.
    static constexpr int kCountId = 1039;

    CPasswordDlg(int id, bool reset, QWidget* parent = nullptr);

    void accept() override;

  private:
    static constexpr int kEmptyPasswordString = 302;
    static constexpr int kChangedString = 361;
    static constexpr int kOldWrongString = 2501;
    static constexpr int kNoSuchAdministratorString = 2502;
    static constexpr int kTooLongString = 2503;
    static constexpr int kFailedString = 2504;
    static constexpr int kCountString = 2505;
    static constexpr int kUnlimitedCountString = 2506;
    static constexpr int kLinkDownString = 2507;
    static constexpr int kUnknownString = 2508;
    static constexpr int kAccountNotChangedString = 5703;

    // Changes the row's password (and, when each administrator logs in with his own database
    // account, the account's with it).
    PasswordChange Change(const CUserRecord& record) const;
    void ShowCount();

    int id_;
    bool reset_;
    int max_characters_ = 0;  // 0: the column's length could not be read
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
    QLabel* count_;
};
