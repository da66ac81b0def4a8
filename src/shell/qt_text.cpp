#include "shell/qt_text.h"

#include "data/string_table.h"

QString ResourceText(int number) {
    return ToQString(CStringTable::Get(number));
}
