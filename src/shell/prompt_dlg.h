#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QLabel;

// Dialog 221: asks for one line of text under a prompt.
class CPromptDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 221;
    static constexpr int kPromptId = 1089;
    static constexpr int kAnswerId = 1084;

    // A caption number of 0 means string 128.
    CPromptDlg(int prompt_string, int caption_string, const QString& initial, QWidget* owner);

    // The answer on OK (possibly empty); nothing on Cancel.
    std::optional<QString> Ask();

  private:
    QLineEdit* answer_;
};
