#pragma once

#include <QDialog>

// Dialog 100: the program's name, its version and picture 205, with an OK button.
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 100;
    static constexpr int kPictureId = 205;
    static constexpr int kVersionId = 1001;
    static constexpr int kVersionText = 339;

    explicit CAboutDlg(QWidget* parent = nullptr);
};
