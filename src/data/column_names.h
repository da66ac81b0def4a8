#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The ordered column names of records. The records read from one result share one set, so a row
// costs its values alone; a record that gains a column of its own gets a set of its own.
class CColumnNames {
  public:
    static constexpr std::size_t kMissing = static_cast<std::size_t>(-1);

    CColumnNames() = default;
    // Names repeated in the list are kept once, at their first place.
    explicit CColumnNames(const std::vector<std::u16string>& names);

    std::size_t Find(std::u16string_view name) const;
    // Appends a name (not yet in the set) and returns its place.
    std::size_t Add(std::u16string name);
    const std::u16string& Name(std::size_t place) const { return names_[place]; }
    std::size_t Size() const { return names_.size(); }

  private:
    std::vector<std::u16string> names_;
    std::map<std::u16string, std::size_t, std::less<>> places_;
};
