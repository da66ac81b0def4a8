/*
 * Turns the compiled-in role table into the answers the program needs about administrators'
 * rights. Parse reads the text once into grants, and the other lookups walk that list: RolesFor
 * goes from power to roles, PowerAllowed and ManagesUsers from enabled roles back to rights, and
 * InstallStatements from grants to SQL. Role names are kept without the deployment's prefix; the
 * functions that take a prefix add it for the server or strip it from the server's names.
 */
#include "data/account_roles.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "data/resource_lines.h"
#include "data/sql_format.h"
#include "data/text_split.h"
#include "data/utf.h"

extern const char kAccountRolesText[];
extern const std::size_t kAccountRolesText_size;

namespace {

constexpr std::u16string_view kRightsRole = u"rights_";

bool Contains(const std::vector<std::u16string>& list, std::u16string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Reads the right column: the word all, the word users, or a hexadecimal mask, so 10 means 0x10,
// which is bit 4. For all, the grant's bit keeps its default of 0.
bool HolderOf(std::string_view text, CAccountRoles::Grant& grant) {
    if (text == "all") {
        grant.holder = CAccountRoles::Holder::kEveryone;
        return true;
    }
    if (text == "users") {
        // The right of bit 31 of power (a name in PrivilegedOperators counts as it too).
        grant.holder = CAccountRoles::Holder::kUserManager;
        grant.bit = 0x80000000u;
        return true;
    }
    // strtoul needs a terminated string, which a string_view does not promise.
    const std::string digits(text);
    char* end = nullptr;
    const unsigned long bit = std::strtoul(digits.c_str(), &end, 16);
    // The end pointer must have reached the terminator, so text with a tail such as 4x is refused.
    // Zero is refused because no power could ever match it.
    if (digits.empty() || end == nullptr || *end != '\0' || bit == 0 || bit > 0xFFFFFFFFul) {
        return false;
    }
    grant.holder = CAccountRoles::Holder::kRight;
    grant.bit = static_cast<std::uint32_t>(bit);
    return true;
}

}  // namespace

std::vector<CAccountRoles::Grant> CAccountRoles::Parse(std::string_view text) {
    std::vector<Grant> grants;
    CResourceLines lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        const std::vector<std::u16string> fields = SplitText(FromUtf8(line), u"\t");
        Grant grant;
        // The count is tested first, so fields[1] is read only when it exists. A line that fails
        // is reported and left out, and the rest still load.
        if (fields.size() != 4 || !HolderOf(ToUtf8(fields[1]), grant)) {
            std::cerr << "venlora: account_roles: a line is not role, right, privileges and table: "
                      << line << '\n';
            continue;
        }
        grant.role = fields[0];
        grant.privileges = fields[2];
        grant.table = fields[3];
        grants.push_back(std::move(grant));
    }
    return grants;
}

const std::vector<CAccountRoles::Grant>& CAccountRoles::Grants() {
    // Parsed on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Grant> grants =
        Parse(std::string_view(kAccountRolesText, kAccountRolesText_size));
    return grants;
}

std::vector<std::u16string> CAccountRoles::Roles() {
    std::vector<std::u16string> roles;
    for (const Grant& grant : Grants()) {
        if (!Contains(roles, grant.role)) {
            roles.push_back(grant.role);
        }
    }
    return roles;
}

// Bit 31 of power does not earn a kUserManager role by itself; the caller has to have counted it
// into manages_users. Several grants may name one role, hence the duplicate check.
std::vector<std::u16string> CAccountRoles::RolesFor(std::uint32_t power, bool manages_users) {
    std::vector<std::u16string> roles;
    for (const Grant& grant : Grants()) {
        const bool held = grant.holder == Holder::kEveryone ||
                          (grant.holder == Holder::kRight && (power & grant.bit) != 0) ||
                          (grant.holder == Holder::kUserManager && manages_users);
        if (held && !Contains(roles, grant.role)) {
            roles.push_back(grant.role);
        }
    }
    return roles;
}

std::uint32_t CAccountRoles::PowerAllowed(std::uint32_t power,
                                          const std::vector<std::u16string>& enabled) {
    std::uint32_t guarded = 0;
    std::uint32_t granted = 0;
    for (const Grant& grant : Grants()) {
        guarded |= grant.bit;
        if (Contains(enabled, grant.role)) {
            granted |= grant.bit;
        }
    }
    // Example: roles stand for bits 1 and 2, only the first is enabled, and power is 7. guarded is
    // 3, granted is 1, and the result is 5: bit 2 falls away, while bit 4, which no role stands
    // for, stays. Where two roles share a bit, one enabled role keeps it.
    return power & (~guarded | granted);
}

bool CAccountRoles::ManagesUsers(const std::vector<std::u16string>& enabled) {
    for (const Grant& grant : Grants()) {
        if (grant.holder == Holder::kUserManager && Contains(enabled, grant.role)) {
            return true;
        }
    }
    return false;
}

std::u16string CAccountRoles::RightsRoleOf(std::u16string_view prefix,
                                           std::int64_t administrator_id) {
    return std::u16string(prefix) + std::u16string(kRightsRole) + IntToText(administrator_id);
}

bool CAccountRoles::IsRightsRole(std::u16string_view prefix, std::u16string_view role) {
    // The prefix test comes first because substr throws when its start lies past the end.
    return role.starts_with(prefix) && role.substr(prefix.size()).starts_with(kRightsRole);
}

std::u16string CAccountRoles::ServerNames(std::u16string_view prefix,
                                          const std::vector<std::u16string>& roles) {
    std::u16string joined;
    for (const std::u16string& role : roles) {
        // A quoted name has at least its two quotes, so joined is empty only before the first
        // role. An empty list gives an empty text.
        if (!joined.empty()) {
            joined += u", ";
        }
        joined += QuotedName(std::u16string(prefix) + role);
    }
    return joined;
}

std::vector<std::u16string> CAccountRoles::OwnRoles(
    std::u16string_view prefix, const std::vector<std::u16string>& server_roles) {
    std::vector<std::u16string> own;
    for (const std::u16string& role : server_roles) {
        // An empty prefix matches every name. An administrator's own rights role is returned too,
        // as rights_ and his key.
        if (role.starts_with(prefix)) {
            own.push_back(role.substr(prefix.size()));
        }
    }
    return own;
}

std::u16string CAccountRoles::QuotedName(std::u16string_view name) {
    std::u16string quoted = u"`";
    for (const char16_t unit : name) {
        if (unit == u'`') {
            quoted += u'`';
        }
        quoted += unit;
    }
    return quoted + u"`";
}

std::u16string CAccountRoles::QuotedText(std::u16string_view text) {
    return u"'" + SqlEscape(text) + u"'";
}

std::vector<std::u16string> CAccountRoles::InstallStatements(std::u16string_view database,
                                                             std::u16string_view prefix) {
    std::vector<std::u16string> statements;
    const std::vector<std::u16string> roles = Roles();
    const auto name = [prefix](const std::u16string& role) {
        return QuotedName(std::u16string(prefix) + role);
    };
    // Every role is created before the first grant, because a roles line hands on roles that may
    // stand later in the table.
    for (const std::u16string& role : roles) {
        statements.push_back(u"CREATE ROLE IF NOT EXISTS " + name(role));
    }
    for (const Grant& grant : Grants()) {
        const std::u16string to = name(grant.role);
        // Such a line gives one statement for each other role, so four roles make three. Its
        // privileges column is not used.
        if (grant.table == u"roles") {
            // The right to hand the other roles on to an administrator's own role.
            for (const std::u16string& role : roles) {
                if (role != grant.role) {
                    statements.push_back(u"GRANT " + name(role) + u" TO " + to +
                                         u" WITH ADMIN OPTION");
                }
            }
        } else if (grant.table == u"*") {
            // Global privileges belong to no database, so this form leaves the database name out.
            statements.push_back(u"GRANT " + grant.privileges + u" ON *.* TO " + to);
        } else {
            statements.push_back(u"GRANT " + grant.privileges + u" ON " + QuotedName(database) +
                                 u"." + QuotedName(grant.table) + u" TO " + to);
        }
    }
    return statements;
}
