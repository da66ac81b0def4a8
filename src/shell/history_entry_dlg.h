#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class CHistoryStore;
class QTableWidget;

// One recorded change: a line saying when, who, where and what, and a table of the changed
// columns with their values before and after side by side. A password shows only that it changed.
class CHistoryEntryDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kSummaryId = 1301;
    static constexpr int kTableId = 1302;

    enum Column { kColumnName, kBefore, kAfter };

    // Reads the entry's changes from the history it was listed from.
    CHistoryEntryDlg(CHistoryStore& history, std::int64_t entry_id, const QString& summary,
                     QWidget* owner = nullptr);

    QTableWidget* Table() const { return table_; }

  private:
    QTableWidget* table_;
};
