/*
 * Shows conflicting columns in a table, with a read-only pane below that gives the selected row's
 * three values in full. The dialog holds its own copy of the conflicts in table order, so a row
 * number indexes both. Each button ends the dialog with a Choice as its result code, and Ask
 * translates that code for the caller.
 */
#include "shell/conflict_dlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/column_spec.h"
#include "data/string_table.h"
#include "shell/control_id.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/value_table.h"

namespace {

constexpr int kCaption = 900;
constexpr int kQuestion = 901;
constexpr int kColumns = 902;
// Named apart from the class's own Choice values, which would hide them inside its members.
constexpr int kKeepMineText = 903;
constexpr int kTakeTheirsText = 904;
constexpr int kBackText = 905;

// A cell shows a value on one line; the detail below the list shows it whole.
QString OneLine(const std::u16string& value) {
    QString text = ToQString(value);
    // The pair has to go first: "a\r\nb" becomes "a ⏎ b", while replacing the single characters
    // first would leave two marks for one line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" ⏎ "));
    text.replace(QLatin1Char('\n'), QStringLiteral(" ⏎ "));
    text.replace(QLatin1Char('\r'), QStringLiteral(" ⏎ "));
    return text;
}

}  // namespace

CConflictDlg::CConflictDlg(const std::vector<ColumnConflict>& conflicts, const FieldLabel& label,
                           QWidget* owner)
    : QDialog(owner),
      conflicts_(conflicts),
      table_(new QTableWidget(this)),
      detail_(new QPlainTextEdit(this)) {
    setWindowTitle(ResourceText(kCaption));
    auto* question = new QLabel(ResourceText(kQuestion), this);
    question->setWordWrap(true);
    SetControlId(table_, kTableId);
    SetControlId(detail_, kDetailId);

    SetUpValueTable(table_, kColumns);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setRowCount(static_cast<int>(conflicts_.size()));
    int row = 0;
    for (const ColumnConflict& conflict : conflicts_) {
        // The order of the cells has to match the Column enum, since ShowDetail pairs headings
        // with values by those numbers. Without a label function the raw column name is shown.
        const QString cells[] = {label ? label(conflict.column) : ToQString(conflict.column),
                                 OneLine(conflict.opened), OneLine(conflict.stored),
                                 OneLine(conflict.mine)};
        for (int column = 0; column < 4; ++column) {
            table_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        ++row;
    }
    detail_->setReadOnly(true);
    detail_->setMaximumHeight(120);
    // Only the new row matters; moving sideways within a row just shows the same detail again.
    connect(table_, &QTableWidget::currentCellChanged, this,
            [this](int current, int, int, int) { ShowDetail(current); });

    auto* keep = new QPushButton(ResourceText(kKeepMineText), this);
    auto* take = new QPushButton(ResourceText(kTakeTheirsText), this);
    auto* back = new QPushButton(ResourceText(kBackText), this);
    SetControlId(keep, kKeepMineId);
    SetControlId(take, kTakeTheirsId);
    SetControlId(back, kBackId);
    // With auto-default off, Enter goes to the default button even while one of these two has the
    // focus, so neither answer is given by a stray Enter.
    keep->setAutoDefault(false);
    take->setAutoDefault(false);
    back->setDefault(true);
    connect(keep, &QPushButton::clicked, this, [this] { done(Choice::kKeepMine); });
    connect(take, &QPushButton::clicked, this, [this] { done(Choice::kTakeTheirs); });
    // Rejecting gives QDialog::Rejected, which is the value of kBack, so this button, Esc and
    // closing the window all end the same way.
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(keep);
    buttons->addWidget(take);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(table_);
    layout->addWidget(detail_);
    layout->addLayout(buttons);
    resize(780, 380);
    // The direct call fills the pane whether or not setting the current cell reports a change.
    // With no conflicts the pane stays empty.
    if (!conflicts_.empty()) {
        table_->setCurrentCell(0, 0);
        ShowDetail(0);
    }
    // Space or Enter pressed as the dialog appears then goes back to editing and overwrites
    // nothing.
    back->setFocus();
}

void CConflictDlg::ShowDetail(int row) {
    // The table reports row -1 when it has no current cell.
    if (row < 0 || row >= static_cast<int>(conflicts_.size())) {
        detail_->clear();
        return;
    }
    const ColumnConflict& conflict = conflicts_[static_cast<std::size_t>(row)];
    const QString texts[] = {FromCrLf(conflict.opened), FromCrLf(conflict.stored),
                             FromCrLf(conflict.mine)};
    QString shown;
    // kOpened is 1 and kMine is 3, so texts is read at 0 to 2. The headings come from the table's
    // header items, which must exist for these columns.
    for (int column = kOpened; column <= kMine; ++column) {
        if (!shown.isEmpty()) {
            shown += QStringLiteral("\n\n");
        }
        shown += table_->horizontalHeaderItem(column)->text() + QStringLiteral("：\n") +
                 texts[column - kOpened];
    }
    detail_->setPlainText(shown);
}

ConflictChoice CConflictDlg::Ask(const std::vector<ColumnConflict>& conflicts,
                                 const FieldLabel& label, QWidget* owner) {
    CConflictDlg dialog(conflicts, label, owner);
    // Every result other than the two explicit answers falls to kBack, so a dialog ended in some
    // other way is never taken as consent to overwrite or to drop a value.
    switch (CModalRunner::Run(dialog)) {
        case Choice::kKeepMine:
            return ConflictChoice::kKeepMine;
        case Choice::kTakeTheirs:
            return ConflictChoice::kTakeTheirs;
        default:
            return ConflictChoice::kBack;
    }
}
