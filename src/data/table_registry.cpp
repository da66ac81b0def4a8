/*
 * Keeps a process-wide map from table name to a function that makes a record, filled by Register
 * and searched by Make.
 */
#include "data/table_registry.h"

#include <map>

#include "data/record.h"

namespace {

std::map<std::u16string, CTableRegistry::MakeRecord, std::less<>>& Tables() {
    static std::map<std::u16string, CTableRegistry::MakeRecord, std::less<>> tables;
    return tables;
}

}  // namespace

void CTableRegistry::Register(std::u16string table, MakeRecord make) {
    // Registering a name again replaces its earlier maker.
    Tables()[std::move(table)] = std::move(make);
}

std::unique_ptr<CRecord> CTableRegistry::Make(std::u16string_view table, std::int64_t key) {
    const auto found = Tables().find(table);
    return found == Tables().end() ? nullptr : found->second(key);
}
