#pragma once

#include <set>
#include <string>
#include <vector>

#include "data/record.h"

// A column that the operator changed while another operator stored another value in it: its
// value when the row was opened, the value stored now, and the one the operator's save writes.
struct ColumnConflict {
    std::u16string column;
    std::u16string opened;
    std::u16string stored;
    std::u16string mine;
};

// How the operator settles conflicts: write his values, keep the stored ones of the conflicting
// columns (his other changes still go), or write nothing and go back.
enum class ConflictChoice { kKeepMine, kTakeTheirs, kBack };

// What a save writes when the row may have changed since it was opened. The operator's changes
// are the columns where the edited row differs from the opened one; the save starts from the row
// as stored now, so a column the operator did not change keeps what another operator stored. A
// column both changed, to different values, is a conflict that the operator settles.
class CEditMerge {
  public:
    CEditMerge(const CRecord& opened, const CRecord& edited);

    // The columns the operator changed.
    const std::set<std::u16string, std::less<>>& Changed() const { return changed_; }

    // Every column of written that the operator did not change takes its stored value (written
    // is the stored row with the operator's controls stored into it).
    void KeepOthers(const CRecord& stored, CRecord& written) const;
    // The changed columns that also changed in stored since opening, and that written would
    // set to another value than stored; in column order.
    std::vector<ColumnConflict> Conflicts(const CRecord& stored, const CRecord& written) const;
    // Drops the operator's change of the conflicting columns: they keep the stored value.
    static void TakeTheirs(const std::vector<ColumnConflict>& conflicts, CRecord& written);

  private:
    CRecord opened_;
    std::set<std::u16string, std::less<>> changed_;
};
