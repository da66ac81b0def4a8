#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record.h"

// Bit 31 of power: the right to manage the administrators.
constexpr std::uint32_t kUserManagementBit = 0x80000000u;

// The administrator who is logged in: a copy of the users row that passed the login check (every
// column of its "select *"). The login step sets it once, after a successful check; it is empty
// before that and does not follow later edits of the row.
const CRecord& Operator();
void SetOperator(const CRecord& record);
// The database roles in force on the operator's own account (DatabaseLogin "operator"), set after
// SetOperator; none when he logged in with the deployment's shared account.
void SetOperatorRoles(std::optional<std::vector<std::u16string>> roles);
const std::optional<std::vector<std::u16string>>& OperatorRoles();
// The operator's rights bits: power read as an unsigned 32-bit mask (stored as signed text). On
// his own account a bit counts only while the role that stands for it is in force: the server
// would refuse the rest.
std::uint32_t OperatorPower();

// True when the operator's name equals, ignoring letter case, one of the names of the deployment
// setting PrivilegedOperators (names separated by tab characters, empty items ignored), and, on
// his own account, the role of user management is in force.
bool IsPrivilegedOperator();
// The same test of a name against such a list.
bool IsPrivilegedName(std::u16string_view name, std::u16string_view privileged_names);

// The user-management command is offered for bit 31 of power or to a privileged operator.
bool OperatorMayManageUsers();
