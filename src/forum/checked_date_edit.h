#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class CUnixDateEdit;
class QCheckBox;

// A unix-time date picker (UTC fields, date shown, time of day kept) with a tick box in front of
// it: unticked, it holds no date. A typed text that reads as no date stays in the picker until it
// is mended (the editor refuses to save it).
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
    CUnixDateEdit* Picker() const { return picker_; }

  private:
    QCheckBox* tick_;
    CUnixDateEdit* picker_;
};
