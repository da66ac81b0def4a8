#pragma once

#include <QDialog>

class QLabel;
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

    CPasswordDlg(int id, bool reset, QWidget* parent = nullptr);

    void accept() override;

  private:
    static constexpr int kEmptyPasswordString = 302;
    static constexpr int kChangedString = 361;

    int id_;
    bool reset_;
    QLineEdit* old_;
    QLineEdit* new_;
    QLineEdit* confirm_;
};
