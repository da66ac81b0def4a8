#pragma once

#include <memory>
#include <vector>

#include "data/guarded_write.h"

class CDbConnection;
class CRecord;

// Deletes several rows of one table, each with its table's own statement. While the history
// records, the rows are read for it all at once before the first delete (one statement, not one
// per row), so that n rows cost n + 1 statements. Tells for each record what became of its
// delete (kSaved: deleted; kGone: it was not there; a delete whose answer was lost is checked on
// a new link); the deletes go in the order given.
std::vector<CGuardedWrite::Outcome> DeleteRecords(
    CDbConnection& connection, const std::vector<std::unique_ptr<CRecord>>& records);
