#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The database roles that carry the administrators' rights when each administrator logs in with
// a database account of his own (resources/account_roles.txt, compiled into the program): one role
// per right of power, a role every administrator holds (the lookups, the shared history), and the
// role of those who manage the administrators. The server enforces them: the menu only follows.
// On the server each name has the deployment's DatabaseAccountPrefix before it, so that two
// sites on one server keep their roles apart; the names here are without it.
class CAccountRoles {
  public:
    // Whom a role is for.
    enum class Holder {
        kEveryone,     // every administrator
        kRight,        // an administrator whose power has the role's bit
        kUserManager,  // bit 31 of power, or a name in PrivilegedOperators
    };

    struct Grant {
        std::u16string role;
        Holder holder = Holder::kEveryone;
        // The bit of power the role stands for: kRight's own, bit 31 for kUserManager, none for
        // kEveryone.
        std::uint32_t bit = 0;
        std::u16string privileges;
        // A table of the site's database; "*" for a global privilege; "roles" for the right to
        // hand every other role on.
        std::u16string table;
    };

    static const std::vector<Grant>& Grants();
    // Each role once, in the order of the file.
    static std::vector<std::u16string> Roles();
    // The roles an administrator with this power holds.
    static std::vector<std::u16string> RolesFor(std::uint32_t power, bool manages_users);
    // The bits of power that the enabled roles leave in force: a bit that a role stands for
    // counts only while that role is enabled; a bit no role stands for (the site's own features)
    // is left as it is.
    static std::uint32_t PowerAllowed(std::uint32_t power,
                                      const std::vector<std::u16string>& enabled);
    static bool ManagesUsers(const std::vector<std::u16string>& enabled);

    // The role that gathers one administrator's roles: an account has one role in force at a
    // time, and this one holds the others. Named by the administrator's key, so that a rename
    // keeps it.
    // On the server, with the prefix.
    static std::u16string RightsRoleOf(std::u16string_view prefix, std::int64_t administrator_id);
    static bool IsRightsRole(std::u16string_view prefix, std::u16string_view role);
    // The roles of the list as the server names them (prefixed, quoted), separated by commas.
    static std::u16string ServerNames(std::u16string_view prefix,
                                      const std::vector<std::u16string>& roles);
    // The roles of a server's list that are ours, without the prefix.
    static std::vector<std::u16string> OwnRoles(std::u16string_view prefix,
                                                const std::vector<std::u16string>& server_roles);

    // The statements that make the roles and their grants in the database, for its owner to
    // run once (again after an upgrade: every statement may be run twice).
    static std::vector<std::u16string> InstallStatements(std::u16string_view database,
                                                         std::u16string_view prefix);

    // `name`, with a backquote inside doubled.
    static std::u16string QuotedName(std::u16string_view name);
    // 'text', escaped as a string literal (an account's or a role's name where the server wants
    // a string).
    static std::u16string QuotedText(std::u16string_view text);

    static std::vector<Grant> Parse(std::string_view text);
};
