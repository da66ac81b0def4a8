/*
 * Ties a tick box to a text column: Show ticks it from the row and notes the result, Changed
 * compares with that, and Store writes one of the two texts.
 */
#include "shell/check_binding.h"

#include <QAbstractButton>

#include "data/record.h"

CCheckBinding::CCheckBinding(QAbstractButton* box, std::u16string column, std::u16string set_text,
                             std::u16string clear_text, IsSet is_set)
    : box_(box),
      column_(std::move(column)),
      set_text_(std::move(set_text)),
      clear_text_(std::move(clear_text)),
      is_set_(std::move(is_set)) {}

void CCheckBinding::Show(const CRecord& row) {
    const std::u16string stored = row.GetString(column_);
    box_->setChecked(is_set_ ? is_set_(stored) : stored == set_text_);
    shown_ = box_->isChecked();
}

bool CCheckBinding::Changed() const {
    return box_->isChecked() != shown_;
}

// This overwrites any third value such as "2", so callers ask Changed first to keep it.
void CCheckBinding::Store(CRecord& row) const {
    row.SetString(column_, box_->isChecked() ? set_text_ : clear_text_);
}
