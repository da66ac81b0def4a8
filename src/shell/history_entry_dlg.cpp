/*
 * Builds the whole dialog in its constructor: the caller's summary as heading, a table with one
 * line for each changed column, and a close button. The changes are read from the history once, at
 * construction; if that fails, the heading gets a notice and the table stays empty. The caller can
 * still alter the filled table through Table() before running the dialog.
 */
#include "shell/history_entry_dlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <vector>

#include "data/column_spec.h"
#include "data/history_store.h"
#include "data/string_table.h"
#include "shell/control_id.h"
#include "shell/qt_text.h"
#include "shell/value_table.h"

namespace {

constexpr int kCaption = 376;
constexpr int kColumns = 370;
constexpr int kSecretValue = 371;
constexpr int kUnreadable = 369;

// The columns share the table's width whatever it is: the values before and after take equal
// halves of what the column names leave, and a long value ends in "…" (its tip shows it whole),
// so nothing runs off the right edge.
void FitColumnsToWidth(QTableWidget* table) {
    QHeaderView* header = table->horizontalHeader();
    // A stretching last section would override the resize mode of the last column.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(CHistoryEntryDlg::kColumnName, QHeaderView::Interactive);
    header->setSectionResizeMode(CHistoryEntryDlg::kBefore, QHeaderView::Stretch);
    header->setSectionResizeMode(CHistoryEntryDlg::kAfter, QHeaderView::Stretch);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setTextElideMode(Qt::ElideRight);
    table->setWordWrap(false);
}

}  // namespace

CHistoryEntryDlg::CHistoryEntryDlg(CHistoryStore& history, std::int64_t entry_id,
                                   const QString& summary, QWidget* owner)
    : QDialog(owner), table_(new QTableWidget(this)) {
    setWindowTitle(ResourceText(kCaption));
    auto* heading = new QLabel(summary, this);
    // The summary carries recorded values, which a label would otherwise render as rich text if
    // they looked like markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    SetControlId(heading, kSummaryId);
    SetControlId(table_, kTableId);

    // The fitting addresses columns by index, so the table is set up first.
    SetUpValueTable(table_, kColumns);
    FitColumnsToWidth(table_);

    std::optional<std::vector<HistoryChange>> changes = history.Changes(entry_id);
    if (!changes) {
        heading->setText(
            summary + QLatin1Char('\n') +
            WithValues(ResourceText(kUnreadable), {QString::fromStdString(history.Where())}));
        // An empty list lets the code below run unchanged and gives a table of no rows.
        changes.emplace();
    }
    table_->setRowCount(static_cast<int>(changes->size()));
    int row = 0;
    for (const HistoryChange& change : *changes) {
        // A secret column gets the same fixed text on both sides, so neither cell nor tip shows
        // its value.
        const QString before =
            change.secret ? ResourceText(kSecretValue) : ToQString(change.old_value);
        const QString after =
            change.secret ? ResourceText(kSecretValue) : ToQString(change.new_value);
        // The order must match the Column enum, by which callers address the cells.
        const QString cells[] = {ToQString(change.column), before, after};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);
            table_->setItem(row, column, item);
        }
        ++row;
    }

    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // Number 2 makes ClosesDialog in field_order.cpp count this button among those that come after
    // the fields.
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(640, 400);
}
