#pragma once

#include <vector>

// Records of one table class in the order the server returned the rows. Filled only by
// CDbConnection::LoadRecordList, which appends.
template <typename Record>
using CRecordList = std::vector<Record>;
