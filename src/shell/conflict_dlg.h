#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "data/edit_merge.h"

class QPlainTextEdit;
class QTableWidget;

// Asked at a save that meets another operator's change of fields the operator changed too: one
// line per field with its value when opened, the value stored since by another operator, and the
// operator's own. The answers: keep mine, take theirs (only for these fields), or go back to
// editing with nothing written, which is also the default and what Esc gives.
class CConflictDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTableId = 1311;
    static constexpr int kDetailId = 1312;
    static constexpr int kKeepMineId = 1313;
    static constexpr int kTakeTheirsId = 1314;
    static constexpr int kBackId = 2;

    enum Choice { kBack = QDialog::Rejected, kKeepMine = 10, kTakeTheirs = 11 };
    enum Column { kField, kOpened, kStored, kMine };

    using FieldLabel = std::function<QString(const std::u16string& column)>;

    CConflictDlg(const std::vector<ColumnConflict>& conflicts, const FieldLabel& label,
                 QWidget* owner);

    // Runs the dialog (scripted in tests) and gives the operator's choice.
    static ConflictChoice Ask(const std::vector<ColumnConflict>& conflicts, const FieldLabel& label,
                              QWidget* owner);

    QTableWidget* Table() const { return table_; }

  private:
    void ShowDetail(int row);

    std::vector<ColumnConflict> conflicts_;
    QTableWidget* table_;
    QPlainTextEdit* detail_;
};
