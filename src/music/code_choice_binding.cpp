/*
 * Moves a masked integer code between a record column and a drop-down list. Show has to run before
 * Changed, which compares the list with the index and text Show left behind.
 */
#include "music/code_choice_binding.h"

#include <QComboBox>

#include "data/record.h"
#include "shell/choice_list.h"
#include "shell/qt_text.h"

CCodeChoiceBinding::CCodeChoiceBinding(QComboBox* list, std::u16string column, int mask,
                                       Label label, int none_code)
    : list_(list),
      column_(std::move(column)),
      mask_(mask),
      label_(std::move(label)),
      none_code_(none_code) {}

void CCodeChoiceBinding::Show(const CRecord& row) {
    // A new row without the column selects nothing.
    const bool absent = row.GetString(column_).empty();
    const int code = static_cast<int>(row.GetInt(column_) & mask_);
    int index = absent ? -1 : list_->findData(code);
    // With mask 0xFF a stored 300 is looked up as 44; if no item carries 44, one is appended so
    // that Store can return it.
    if (index < 0 && !absent && code != none_code_) {
        const std::u16string label = label_ ? label_(code) : std::u16string();
        list_->addItem(label.empty() ? QString::number(code) : ToQString(label), code);
        index = list_->count() - 1;
    }
    list_->setCurrentIndex(index);
    shown_index_ = list_->currentIndex();
    shown_text_ = list_->currentText();
}

bool CCodeChoiceBinding::Changed() const {
    // Typing over an editable list can leave the index as it was, so the text is compared too.
    return list_->currentIndex() != shown_index_ || list_->currentText() != shown_text_;
}

void CCodeChoiceBinding::Store(CRecord& row) const {
    row.SetInt(column_, SelectedChoice(list_, none_code_) & mask_);
}
