/*
 * Keeps a date picker in UTC and converts between its shown day and unix times. UnixTime gives
 * back the held moment, while the two day functions use the date alone and ignore the held time of
 * day.
 */
#include "forum/unix_date_edit.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr qint64 kLastUnixTime = std::numeric_limits<std::int32_t>::max();
constexpr qint64 kDay = 86400;

}  // namespace

CUnixDateEdit::CUnixDateEdit(QWidget* parent) : QDateTimeEdit(parent) {
    // The zone comes first: the range and the values below are then held as UTC fields.
    setTimeSpec(Qt::UTC);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDateTime(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    setMaximumDateTime(QDateTime::fromSecsSinceEpoch(kLastUnixTime, Qt::UTC));
    setDateTime(QDateTime::currentDateTimeUtc());
}

qint64 CUnixDateEdit::UnixTime() const {
    return dateTime().toSecsSinceEpoch();
}

void CUnixDateEdit::SetUnixTime(qint64 seconds) {
    setDateTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
}

qint64 CUnixDateEdit::FirstSecondOfDay() const {
    return QDateTime(date(), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

qint64 CUnixDateEdit::LastSecondOfDay() const {
    // On the last day, 2038-01-19, the day starts at 2147472000 and would end at 2147558399; the
    // limit cuts that to 2147483647, so the result still fits a signed 32-bit integer.
    return std::min(FirstSecondOfDay() + kDay - 1, kLastUnixTime);
}
