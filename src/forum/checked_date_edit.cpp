#include "forum/checked_date_edit.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>

#include <cstdint>
#include <limits>

CCheckedDateEdit::CCheckedDateEdit(QWidget* parent)
    : QWidget(parent), tick_(new QCheckBox(this)), picker_(new QDateTimeEdit(this)) {
    picker_->setTimeSpec(Qt::UTC);
    picker_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker_->setCalendarPopup(true);
    picker_->setMinimumDateTime(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    picker_->setMaximumDateTime(
        QDateTime::fromSecsSinceEpoch(std::numeric_limits<std::int32_t>::max(), Qt::UTC));
    picker_->setDateTime(QDateTime::currentDateTimeUtc());
    tick_->setChecked(true);
    connect(tick_, &QCheckBox::toggled, picker_, &QWidget::setEnabled);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tick_);
    layout->addWidget(picker_, 1);
    setFocusProxy(picker_);
}

std::optional<QDateTime> CCheckedDateEdit::Value() const {
    if (!tick_->isChecked()) {
        return std::nullopt;
    }
    return picker_->dateTime().toUTC();
}

void CCheckedDateEdit::SetValue(const std::optional<QDateTime>& value) {
    if (value) {
        picker_->setDateTime(value->toUTC());
    }
    tick_->setChecked(value.has_value());
}

qint64 CCheckedDateEdit::UnixTime() const {
    const std::optional<QDateTime> value = Value();
    return value ? value->toSecsSinceEpoch() : 0;
}

void CCheckedDateEdit::SetUnixTime(qint64 seconds) {
    if (seconds == 0) {
        SetValue(std::nullopt);
    } else {
        SetValue(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    }
}
