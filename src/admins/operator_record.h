#pragma once

#include <string_view>

#include "admins/admin_records.h"

// The administrator who is logged in: a copy of the users row that passed the login check (every
// column of its "select *"). The login step sets it once, after a successful check; it is empty
// before that and does not follow later edits of the row.
const CUserRecord& Operator();
void SetOperator(const CUserRecord& record);

// True when the operator's name equals, ignoring letter case, one of the names of the deployment
// setting PrivilegedOperators (names separated by tab characters, empty items ignored).
bool IsPrivilegedOperator();
// The same test of a name against such a list.
bool IsPrivilegedName(std::u16string_view name, std::u16string_view privileged_names);

// The user-management command is offered for bit 31 of power or to a privileged operator.
bool OperatorMayManageUsers();
