#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// What a locked console shows, alone: why it is locked, the administrator's password field,
// 解锁 and 结束会话. It cannot be closed or cancelled; it only asks, and CIdleLock decides.
class CUnlockDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTextId = 5100;
    static constexpr int kPasswordId = 1011;
    static constexpr int kAnswerId = 5101;
    static constexpr int kEndId = 5102;

    // text: why the console is locked and whose password unlocks it.
    CUnlockDlg(const QString& text, QWidget* owner);

    // The answer to the last try (a wrong password, a server not reached); the field is emptied.
    void Say(const QString& answer);
    // While a password is checked nothing can be pressed.
    void SetChecking(bool checking);

    void reject() override;

  signals:
    void UnlockAsked(const QString& password);
    void EndAsked();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QLineEdit* password_;
    QLabel* answer_;
    QPushButton* unlock_;
    QPushButton* end_;
};
