#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class QCheckBox;
class QDateTimeEdit;

// A date picker with a tick box in front of it: unticked, it holds no date. The picker shows the
// date only, with a calendar to drop down; the time of day it was given stays in it and is part of
// its value. Its fields are UTC fields, and it offers only the moments a signed 32-bit unix time
// can hold (1970-01-01 00:00:00 to 2038-01-19 03:14:07).
class CCheckedDateEdit : public QWidget {
    Q_OBJECT
  public:
    explicit CCheckedDateEdit(QWidget* parent = nullptr);

    // The picked date and time of day (UTC), or nothing while unticked.
    std::optional<QDateTime> Value() const;
    // Ticks the box and shows the moment, or clears the box (the picker keeps what it showed).
    void SetValue(const std::optional<QDateTime>& value);

    // The unix time of the picked moment, 0 while unticked.
    qint64 UnixTime() const;
    // 0 clears the box; anything else ticks it and shows that moment.
    void SetUnixTime(qint64 seconds);

    QCheckBox* Tick() const { return tick_; }
    QDateTimeEdit* Picker() const { return picker_; }

  private:
    QCheckBox* tick_;
    QDateTimeEdit* picker_;
};
