#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

// Makes the single-line fields of a form stop at their columns' lengths: each pair names a
// control id of the form and the column of table it edits. A field whose column length cannot be
// read stays unlimited.
void LimitToColumns(QWidget* form, std::u16string_view table,
                    const std::vector<std::pair<int, std::u16string>>& fields);
