#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLineEdit;

// A small calendar behind the "..." button beside a date kept as free text (a release or
// publishing date, a programme's broadcast time). The edit stays free text: the calendar only
// offers a day and writes it as "yyyy-MM-dd".
class CDatePickDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kButtonId = 1048;

    // Starts on the day the text begins with ("yyyy-MM-dd"), today when it names none.
    explicit CDatePickDlg(const QString& text, QWidget* owner = nullptr);

    QDate Date() const;
    QCalendarWidget* Calendar() const { return calendar_; }

    // Shows the calendar for the edit and, on OK, writes the chosen day into it: in place of the
    // day the text begins with, keeping what follows it (a time of day), else in place of all.
    static void PickInto(QLineEdit* edit);

  private:
    QCalendarWidget* calendar_;
};
