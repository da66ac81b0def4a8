#pragma once

#include <QDateTimeEdit>

// A date picker for the bulletin board's unix times. Its fields are UTC fields, so the calendar
// date it shows is the UTC date of its moment, whatever the machine's zone; it shows the date only
// (with a calendar to drop down) and offers only the days a signed 32-bit unix time can reach
// (1970-01-01 to 2038-01-19). The time of day it was given stays in it.
class CUnixDateEdit : public QDateTimeEdit {
    Q_OBJECT
  public:
    explicit CUnixDateEdit(QWidget* parent = nullptr);

    // The unix time of the shown date and the time of day it holds.
    qint64 UnixTime() const;
    // Shows the UTC date of the moment and keeps its time of day.
    void SetUnixTime(qint64 seconds);

    // The unix times of the first (00:00:00) and the last (23:59:59) second of the shown day, the
    // last one no later than the last second a signed 32-bit unix time can hold.
    qint64 FirstSecondOfDay() const;
    qint64 LastSecondOfDay() const;
};
