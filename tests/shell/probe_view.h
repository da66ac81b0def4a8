#pragma once

#include <QDialog>

#include "shell/manage_view.h"

class QLineEdit;

// A view and editor over the tests' own probe table, configured like an area's.
class CProbeDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CProbeDlg(std::int64_t id);
    std::int64_t Id() const { return id_; }
    void accept() override;

  private:
    std::int64_t id_;
    QLineEdit* name_;
};

class CProbeView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kListId = 1001;
    int refreshes = 0;
    // When set, the rows come from this select, streamed as the area views stream theirs;
    // otherwise they are read whole before the list is filled.
    std::u16string streamed_statement;

  protected:
    void BuildForm() override;
    std::vector<CReportList::Column> Columns() const override;
    bool LoadRows() override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;
};
