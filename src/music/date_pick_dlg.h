#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLineEdit;

// A small calendar behind the "..." button (1048) beside a release or publishing date. The date
// edit stays free text: the calendar only offers a day and writes it as "yyyy-MM-dd".
class CDatePickDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kButtonId = 1048;

    // Starts on the day the text names ("yyyy-MM-dd"), today when it names none.
    explicit CDatePickDlg(const QString& text, QWidget* owner = nullptr);

    QDate Date() const;
    QCalendarWidget* Calendar() const { return calendar_; }

    // Shows the calendar for the edit and, on OK, writes the chosen day into it.
    static void PickInto(QLineEdit* edit);

  private:
    QCalendarWidget* calendar_;
};
