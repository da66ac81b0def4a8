#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

// The line that says what the program is waiting for and for how long, with a 取消 button. It
// lies over the bottom edge of the window (or view) it is shown in and follows that window's size.
// Esc pressed anywhere in that window does what 取消 does, before any shortcut of the window's own
// (a view's Esc clears its filter) can take the key.
class CBusyLine : public QFrame {
    Q_OBJECT
  public:
    CBusyLine(QWidget* window, std::function<void()> cancel);

    void SetText(const QString& text);
    QString Text() const;
    // After a cancel: the button is spent, the line says that the wait is being ended.
    void ShowCancelling();
    QPushButton* CancelButton() const { return cancel_button_; }
    // Places the line along the bottom of its window.
    void FitToWindow();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> cancel_;
    QLabel* text_;
    QPushButton* cancel_button_;
};
