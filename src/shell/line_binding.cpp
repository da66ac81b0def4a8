#include "shell/line_binding.h"

#include <QLineEdit>

#include "data/record.h"
#include "shell/qt_text.h"

CLineBinding::CLineBinding(QLineEdit* edit, std::u16string column)
    : edit_(edit), column_(std::move(column)) {}

void CLineBinding::Show(const CRecord& row) {
    edit_->setText(ToQString(row.GetString(column_)));
    // What the edit gives back for the stored text, so that only a real edit counts as a change.
    shown_ = edit_->text();
}

bool CLineBinding::Changed() const {
    return edit_->text() != shown_;
}

void CLineBinding::Store(CRecord& row) const {
    row.SetString(column_, ToU16(edit_->text()));
}

bool CLineBinding::Secret() const {
    return edit_->echoMode() != QLineEdit::Normal;
}
