#pragma once

#include <QStringList>

#include <cstdint>
#include <memory>

#include "shell/manage_view.h"

// Every news item in a management view: the columns of string 156, one line per row, streamed
// as every view streams its rows. The benchmarks open it as the news command.
class CBenchNewsView : public CManageView {
  public:
    static constexpr int kCommand = 32806;

  protected:
    void BuildForm() override;
    bool LoadRows() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t&) override { return false; }
};
