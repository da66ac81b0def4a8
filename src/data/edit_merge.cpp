/*
 * Compares three states of a row, column by column: as opened, as stored now and as about to be
 * written. The constructor fixes the set of changed columns, and KeepOthers and Conflicts split
 * their work by that set.
 */
#include "data/edit_merge.h"

CEditMerge::CEditMerge(const CRecord& opened, const CRecord& edited) : opened_(opened) {
    for (const auto& [column, value] : edited.Columns()) {
        // A column the opened row lacks counts as changed, even when its value is empty.
        if (!opened.HasColumn(column) || opened.GetString(column) != value) {
            changed_.insert(column);
        }
    }
}

void CEditMerge::KeepOthers(const CRecord& stored, CRecord& written) const {
    for (const auto& [column, value] : stored.Columns()) {
        if (changed_.count(column) == 0 && written.GetString(column) != value) {
            written.SetString(column, value);
        }
    }
}

std::vector<ColumnConflict> CEditMerge::Conflicts(const CRecord& stored,
                                                  const CRecord& written) const {
    std::vector<ColumnConflict> conflicts;
    for (const std::u16string& column : changed_) {
        const std::u16string now = stored.GetString(column);
        const std::u16string opened = opened_.GetString(column);
        const bool stored_changed =
            now != opened || stored.HasColumn(column) != opened_.HasColumn(column);
        const std::u16string mine = written.GetString(column);
        // Opened 5, stored 7, mine 9 is a conflict; mine 7 is not, as both agree, nor is stored 5,
        // as only the operator changed it.
        if (stored_changed && mine != now) {
            conflicts.push_back(ColumnConflict{column, opened, now, mine});
        }
    }
    return conflicts;
}

void CEditMerge::TakeTheirs(const std::vector<ColumnConflict>& conflicts, CRecord& written) {
    for (const ColumnConflict& conflict : conflicts) {
        written.SetString(conflict.column, conflict.stored);
    }
}
