#pragma once

class QTableWidget;

// A read-only table of values shown side by side: its columns (titles and widths) from a plain
// column-layout string, whole lines selected, no row numbers.
void SetUpValueTable(QTableWidget* table, int columns_string);
