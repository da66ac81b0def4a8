/*
 * Keeps the names in order in a vector, with a map from each name to its index. Add updates both
 * without checking for duplicates, so Find comes first.
 */
#include "data/column_names.h"

CColumnNames::CColumnNames(const std::vector<std::u16string>& names) {
    for (const std::u16string& name : names) {
        if (Find(name) == kMissing) {
            Add(name);
        }
    }
}

std::size_t CColumnNames::Find(std::u16string_view name) const {
    const auto found = places_.find(name);
    return found == places_.end() ? kMissing : found->second;
}

std::size_t CColumnNames::Add(std::u16string name) {
    names_.push_back(name);
    places_.emplace(std::move(name), names_.size() - 1);
    return names_.size() - 1;
}
