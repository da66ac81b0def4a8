#pragma once

#include <QComboBox>

#include "shell/qt_text.h"

// Drop-down lists whose items stand for stored codes: label as text, code as item data.

// Replaces the items with one per code (anything with .value and .label), none selected.
template <typename Codes>
void FillChoices(QComboBox* list, const Codes& codes) {
    list->clear();
    for (const auto& code : codes) {
        list->addItem(ToQString(code.label), code.value);
    }
    list->setCurrentIndex(-1);
}

// The code of the selected item, or none_value when no item is selected. In an editable list,
// text typed over the selection counts as no selection.
int SelectedChoice(const QComboBox* list, int none_value = 0);
// Selects the first item with that code, or no item when none has it.
void SelectChoice(QComboBox* list, int value);
