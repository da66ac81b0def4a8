#pragma once

#include <cstdint>
#include <string_view>

#include "data/record.h"

// Bit 31 of power: the right to manage the administrators.
constexpr std::uint32_t kUserManagementBit = 0x80000000u;

// The administrator who is logged in: a copy of the users row that passed the login check (every
// column of its "select *"). The login step sets it once, after a successful check; it is empty
// before that and does not follow later edits of the row.
const CRecord& Operator();
void SetOperator(const CRecord& record);
// The operator's rights bits: power read as an unsigned 32-bit mask (stored as signed text).
std::uint32_t OperatorPower();

// True when the operator's name equals, ignoring letter case, one of the names of the deployment
// setting PrivilegedOperators (names separated by tab characters, empty items ignored).
bool IsPrivilegedOperator();
// The same test of a name against such a list.
bool IsPrivilegedName(std::u16string_view name, std::u16string_view privileged_names);

// The user-management command is offered for bit 31 of power or to a privileged operator.
bool OperatorMayManageUsers();
