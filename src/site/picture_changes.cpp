#include "site/picture_changes.h"

#include <cstdint>

#include "data/sql_format.h"
#include "data/string_table.h"

namespace {

constexpr int kRotated = 5300;
constexpr int kScaled = 5301;
constexpr int kLocationRemoved = 5302;
constexpr int kIdentityRemoved = 5303;
constexpr int kSeparator = 5304;

}  // namespace

std::u16string CPictureChanges::Describe() const {
    std::u16string text;
    auto add = [&text](const std::u16string& part) {
        if (!text.empty()) {
            text += CStringTable::Get(kSeparator);
        }
        text += part;
    };
    if (rotated) {
        add(CStringTable::Get(kRotated));
    }
    if (Scaled()) {
        add(SqlFormat(CStringTable::Get(kScaled),
                      {std::int64_t{width}, std::int64_t{height}, std::int64_t{scaled_width},
                       std::int64_t{scaled_height}}));
    }
    if (location_removed) {
        add(CStringTable::Get(kLocationRemoved));
    }
    if (identity_removed) {
        add(CStringTable::Get(kIdentityRemoved));
    }
    return text;
}
