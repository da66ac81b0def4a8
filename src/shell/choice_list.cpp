/*
 * Translates between a combo box's selection and the integer code in its item data.
 */
#include "shell/choice_list.h"

int SelectedChoice(const QComboBox* list, int none_value) {
    const int index = list->currentIndex();
    if (index < 0) {
        return none_value;
    }
    // Typing can leave the index in place, so only the text shows it.
    if (list->isEditable() && list->currentText() != list->itemText(index)) {
        return none_value;
    }
    return list->itemData(index).toInt();
}

void SelectChoice(QComboBox* list, int value) {
    list->setCurrentIndex(list->findData(value));
}
