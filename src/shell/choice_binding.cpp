/*
 * Ties a combo box to a column through the codes in its item data. Show must run before Changed,
 * which compares with the index and text noted there.
 */
#include "shell/choice_binding.h"

#include <QComboBox>

#include "data/record.h"
#include "shell/qt_text.h"

CChoiceBinding::CChoiceBinding(QComboBox* list, std::u16string column)
    : list_(list), column_(std::move(column)) {}

void CChoiceBinding::Show(const CRecord& row) {
    const QString stored = ToQString(row.GetString(column_));
    int index = -1;
    for (int i = 0; i < list_->count() && index < 0; ++i) {
        // An item without data would read as an empty text and wrongly match an empty stored
        // value.
        if (list_->itemData(i).isValid() && list_->itemData(i).toString() == stored) {
            index = i;
        }
    }
    if (index < 0 && !stored.isEmpty()) {
        list_->addItem(stored, stored);
        index = list_->count() - 1;
    }
    list_->setCurrentIndex(index);
    shown_index_ = list_->currentIndex();
    shown_text_ = list_->currentText();
}

bool CChoiceBinding::Changed() const {
    // In an editable list the text can change while the index stays, so both are compared.
    return list_->currentIndex() != shown_index_ || list_->currentText() != shown_text_;
}

void CChoiceBinding::Store(CRecord& row) const {
    const int index = list_->currentIndex();
    row.SetString(column_, index >= 0 ? ToU16(list_->itemData(index).toString()) : u"");
}
