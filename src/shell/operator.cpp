#include "shell/operator.h"

#include <algorithm>
#include <optional>
#include <string>

#include "data/account_roles.h"
#include "data/settings.h"
#include "data/text_split.h"

namespace {

CRecord& StoredOperator() {
    static CRecord record;
    return record;
}

// The roles in force on his own database account; none when he logged in with the shared one.
std::optional<std::vector<std::u16string>>& StoredRoles() {
    static std::optional<std::vector<std::u16string>> roles;
    return roles;
}

// Folds the Latin letters, in their ASCII and full-width forms, which is where letter case occurs
// in the site's names.
char16_t FoldCase(char16_t unit) {
    if (unit >= u'A' && unit <= u'Z') {
        return static_cast<char16_t>(unit - u'A' + u'a');
    }
    if (unit >= u'\uFF21' && unit <= u'\uFF3A') {
        return static_cast<char16_t>(unit - u'\uFF21' + u'\uFF41');
    }
    return unit;
}

bool EqualIgnoringCase(std::u16string_view a, std::u16string_view b) {
    return std::ranges::equal(a, b,
                              [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace

const CRecord& Operator() {
    return StoredOperator();
}

void SetOperator(const CRecord& record) {
    // Only the row's values are kept, whatever table class it was read with.
    StoredOperator() = CRecord(record);
    StoredRoles().reset();
}

void SetOperatorRoles(std::optional<std::vector<std::u16string>> roles) {
    StoredRoles() = std::move(roles);
}

const std::optional<std::vector<std::u16string>>& OperatorRoles() {
    return StoredRoles();
}

std::uint32_t OperatorPower() {
    const auto power = static_cast<std::uint32_t>(Operator().GetInt64(u"power"));
    return StoredRoles() ? CAccountRoles::PowerAllowed(power, *StoredRoles()) : power;
}

bool IsPrivilegedName(std::u16string_view name, std::u16string_view privileged_names) {
    for (const std::u16string& privileged : SplitText(privileged_names, u"\t")) {
        if (EqualIgnoringCase(name, privileged)) {
            return true;
        }
    }
    return false;
}

bool IsPrivilegedOperator() {
    if (StoredRoles() && !CAccountRoles::ManagesUsers(*StoredRoles())) {
        return false;
    }
    const std::optional<std::u16string> names = CSettings().ReadText("PrivilegedOperators");
    return names && IsPrivilegedName(Operator().GetString(u"name"), *names);
}

bool OperatorMayManageUsers() {
    return (OperatorPower() & kUserManagementBit) != 0 || IsPrivilegedOperator();
}
