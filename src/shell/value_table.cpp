/*
 * Configures a table from one string: the parsed columns give the count, the widths and the
 * titles, and the rows are left to the caller.
 */
#include "shell/value_table.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableWidget>

#include <vector>

#include "data/column_spec.h"
#include "data/string_table.h"
#include "shell/qt_text.h"

void SetUpValueTable(QTableWidget* table, int columns_string) {
    const std::vector<ListColumn> columns =
        CColumnSpec::ParsePlainColumns(CStringTable::Get(columns_string));
    // The columns must exist before the loop, since the header ignores a width for a column it
    // does not have.
    table->setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        titles << ToQString(columns[i].title);
        table->setColumnWidth(static_cast<int>(i), columns[i].width);
    }
    table->setHorizontalHeaderLabels(titles);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
}
