/*
 * Joins a tick box and a date picker into one optional value. The tick alone decides whether there
 * is a date, and the setters change the picker only when given one.
 */
#include "forum/checked_date_edit.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "forum/unix_date_edit.h"
#include "shell/typed_date.h"

CCheckedDateEdit::CCheckedDateEdit(QWidget* parent)
    : QWidget(parent), tick_(new QCheckBox(this)), picker_(new CTypedDate<CUnixDateEdit>(this)) {
    // A new widget starts ticked, matching the picker, which is enabled by default; from then on
    // toggled keeps the two in step.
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
    return tick_->isChecked() ? picker_->UnixTime() : 0;
}

void CCheckedDateEdit::SetUnixTime(qint64 seconds) {
    // Because 0 stands for no date, the moment 1970-01-01 00:00:00 UTC cannot be set through this
    // method.
    if (seconds == 0) {
        tick_->setChecked(false);
    } else {
        picker_->SetUnixTime(seconds);
        tick_->setChecked(true);
    }
}
