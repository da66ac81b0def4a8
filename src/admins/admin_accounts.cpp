/*
 * Keeps a MariaDB account and a role for each administrator, and logs operators in and changes
 * their passwords through them. Create, Change and Drop build lists of account statements from a
 * Holder and hand them to RunAll, which turns a server error into an Outcome. Install has to run
 * first, on the owner's connection, since the accounts depend on the roles and the procedure it
 * makes. At log-in, OpenOwn and FindOwnRow fall back on TakeOwnRole when the operator's role is
 * not yet in force. The methods share no state of their own; ChangePassword alone updates the
 * session's password.
 */
#include "admins/admin_accounts.h"

#include <mysqld_error.h>

#include <algorithm>

#include "admins/admin_records.h"
#include "data/account_roles.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/edit_presence.h"
#include "data/record.h"
#include "data/settings.h"
#include "data/shared_history.h"
#include "data/sql_format.h"
#include "data/text_split.h"
#include "data/utf.h"
#include "data/write_refusal.h"
#include "shell/operator.h"

namespace {

constexpr std::u16string_view kDefaultPrefix = u"va_";
// Lists the role in force and the roles granted to it in turn, so the single rights roles show up
// here although the account itself holds only the role that gathers them.
constexpr std::u16string_view kEnabledRoles =
    u"select role_name from information_schema.enabled_roles";
// The roles granted to the account itself (not those they hold): his own role is among them.
constexpr std::u16string_view kGrantedRoles =
    u"select role_name from information_schema.applicable_roles where grantee=current_user()";
// His row and, in the same round trip, the roles in force.
constexpr std::u16string_view kOwnRow =
    u"select id,name,sex,email,birthday,color,regtime,regip,power,websitename,websiteurl,"
    u"websiteemail,signature,forum_uid,(select group_concat(role_name separator '\t') from "
    u"information_schema.enabled_roles) as venlora_roles from users where name='%s'";
// Has the columns HolderOf reads, and the password for the account. Install runs it as the owner,
// because operators do not read the password column.
constexpr std::u16string_view kAdministrators = u"select id,name,password,power from users";
// The operator's own row, by the account's name less the prefix, so that nobody changes another
// administrator's password through it; the owner that installs it may write the users table.
constexpr std::u16string_view kOwnPasswordProcedure =
    u"CREATE OR REPLACE PROCEDURE venlora_own_password(IN old_password TEXT, "
    u"IN new_password TEXT) SQL SECURITY DEFINER "
    u"UPDATE users SET password=new_password WHERE binary password=old_password AND "
    u"binary CONCAT('%s', name)=binary LEFT(USER(), CHAR_LENGTH(USER())-"
    u"CHAR_LENGTH(SUBSTRING_INDEX(USER(),'@',-1))-1)";
// Names no user: the procedure finds the row from the login of the connection that calls it. The
// procedure's name is also written out in its definition and in Install's EXECUTE grant, so the
// three must change together.
constexpr std::u16string_view kOwnPasswordCall = u"CALL venlora_own_password('%s','%s')";

using Outcome = CAdminAccounts::Outcome;

// Handing on a role one may not hand on is refused as an access denied without a password.
Outcome Failure(const CDbConnection& db) {
    const unsigned error = db.LastError();
    const bool denied = ClassifyWriteRefusal(error) == WriteRefusal::kDenied ||
                        error == ER_ACCESS_DENIED_NO_PASSWORD_ERROR;
    // On a broken link the result is kFailed, even if the last error reads as a denial, so
    // kNoGrantRight is reported only by a server that is still connected.
    return db.IsConnected() && denied ? Outcome::kNoGrantRight : Outcome::kFailed;
}

// Runs the statements in order; the first that fails ends it.
Outcome RunAll(CDbConnection& db, const std::vector<std::u16string>& statements) {
    // Nothing is rolled back: statements that ran before the failing one stay in effect, so
    // callers choose their order with that in mind. An empty list gives kDone.
    for (const std::u16string& statement : statements) {
        if (!db.Execute(statement)) {
            return Failure(db);
        }
    }
    return Outcome::kDone;
}

std::vector<std::u16string> RolesOf(const CAdminAccounts::Holder& holder) {
    return CAccountRoles::RolesFor(holder.power, holder.manages_users);
}

// The outer optional tells failure from emptiness: nothing means that the query or the reading of
// its rows failed, an empty vector that the server listed no role.
std::optional<std::vector<std::u16string>> RoleNames(CDbConnection& db, std::u16string_view sql) {
    std::vector<std::u16string> roles;
    CRecord row;
    CDbResult result = db.Query(sql);
    if (!result) {
        return std::nullopt;
    }
    while (result.FillNext(row)) {
        roles.push_back(row.GetString(u"role_name"));
    }
    // FillNext returns false both at the end of the rows and on an error, so without this check a
    // list cut short would pass for a complete one.
    if (result.Error() != 0) {
        return std::nullopt;
    }
    return roles;
}

}  // namespace

CAdminAccounts::Holder CAdminAccounts::HolderOf(const CRecord& row,
                                                std::u16string_view privileged_names) {
    Holder holder;
    holder.id = row.GetInt64(u"id");
    holder.name = row.GetString(u"name");
    // The cast keeps the low 32 bits, so bit 31 is found whether the column yields 2147483648 or
    // the signed -2147483648: both become 0x80000000.
    holder.power = static_cast<std::uint32_t>(row.GetInt64(u"power"));
    holder.manages_users =
        (holder.power & kUserManagementBit) != 0 || IsPrivilegedName(holder.name, privileged_names);
    return holder;
}

bool CAdminAccounts::PerOperator(const CSettings& settings) {
    // A missing value counts as not "operator", and the comparison is exact, so "Operator" does
    // not switch the mode on.
    return settings.ReadText("DatabaseLogin").value_or(u"") == u"operator";
}

std::u16string CAdminAccounts::Prefix(const CSettings& settings) {
    return settings.ReadText("DatabaseAccountPrefix").value_or(std::u16string(kDefaultPrefix));
}

std::u16string CAdminAccounts::AccountOf(std::u16string_view prefix, std::u16string_view name) {
    return std::u16string(prefix) + std::u16string(name);
}

// The host part '%' lets the account log in from any host. With prefix "va_" and name "anna" the
// result is 'va_anna'@'%'.
std::u16string CAdminAccounts::AccountSpec(std::u16string_view prefix, std::u16string_view name) {
    return CAccountRoles::QuotedText(AccountOf(prefix, name)) + u"@'%'";
}

Outcome CAdminAccounts::Create(CDbConnection& db, std::u16string_view prefix, const Holder& holder,
                               std::u16string_view password) {
    const std::u16string account = AccountSpec(prefix, holder.name);
    // The role is named after the id, not the name, so a later rename leaves it and its grants
    // where they are.
    const std::u16string role =
        CAccountRoles::QuotedName(CAccountRoles::RightsRoleOf(prefix, holder.id));
    // An account made without a password would accept an empty one, hence the lock; SetPassword
    // lifts it.
    const std::u16string identified =
        password.empty() ? u" ACCOUNT LOCK"
                         : u" IDENTIFIED BY " + CAccountRoles::QuotedText(password);
    // IF NOT EXISTS lets Install repeat this for administrators who already have an account; the
    // password of an existing account is then left as it is. This method only adds rights; Change
    // is what revokes them.
    std::vector<std::u16string> statements{u"CREATE USER IF NOT EXISTS " + account + identified,
                                           u"CREATE ROLE IF NOT EXISTS " + role};
    // The server takes one role a statement.
    for (const std::u16string& right : RolesOf(holder)) {
        statements.push_back(u"GRANT " + CAccountRoles::ServerNames(prefix, {right}) + u" TO " +
                             role);
    }
    // Granting the role does not put it in force. That happens at the first log-in, through
    // TakeOwnRole.
    statements.push_back(u"GRANT " + role + u" TO " + account);
    return RunAll(db, statements);
}

Outcome CAdminAccounts::Change(CDbConnection& db, std::u16string_view prefix, const Holder& before,
                               const Holder& after) {
    std::vector<std::u16string> statements;
    // The rename goes first, so if the server refuses it, RunAll stops before any right has
    // changed.
    if (before.name != after.name) {
        statements.push_back(u"RENAME USER " + AccountSpec(prefix, before.name) + u" TO " +
                             AccountSpec(prefix, after.name));
    }
    // Taken from after.id, so before and after must describe the same users row.
    const std::u16string role =
        CAccountRoles::QuotedName(CAccountRoles::RightsRoleOf(prefix, after.id));
    const std::vector<std::u16string> had = RolesOf(before);
    const std::vector<std::u16string> has = RolesOf(after);
    // Only the differences are sent: with had = {A, B} and has = {B, C}, C is granted, A revoked
    // and B left alone. When neither name nor rights differ, no statement runs and the result is
    // kDone.
    std::vector<std::u16string> gained;
    std::vector<std::u16string> lost;
    for (const std::u16string& name : has) {
        if (std::find(had.begin(), had.end(), name) == had.end()) {
            gained.push_back(name);
        }
    }
    for (const std::u16string& name : had) {
        if (std::find(has.begin(), has.end(), name) == has.end()) {
            lost.push_back(name);
        }
    }
    for (const std::u16string& right : gained) {
        statements.push_back(u"GRANT " + CAccountRoles::ServerNames(prefix, {right}) + u" TO " +
                             role);
    }
    for (const std::u16string& right : lost) {
        statements.push_back(u"REVOKE " + CAccountRoles::ServerNames(prefix, {right}) + u" FROM " +
                             role);
    }
    return RunAll(db, statements);
}

// With IF EXISTS on both statements, a drop that failed halfway can be repeated: the role already
// gone does not stop the second run from reaching the account.
Outcome CAdminAccounts::Drop(CDbConnection& db, std::u16string_view prefix, std::int64_t id,
                             std::u16string_view name) {
    // The role first: it holds the rights, so that a session still open loses them even when
    // the account cannot be dropped.
    return RunAll(db, {u"DROP ROLE IF EXISTS " +
                           CAccountRoles::QuotedName(CAccountRoles::RightsRoleOf(prefix, id)),
                       u"DROP USER IF EXISTS " + AccountSpec(prefix, name)});
}

Outcome CAdminAccounts::SetPassword(CDbConnection& db, std::u16string_view prefix,
                                    std::u16string_view name, std::u16string_view password) {
    // Fails when the account does not exist, so after a rename the name passed here must be the
    // new one.
    return RunAll(db, {u"ALTER USER " + AccountSpec(prefix, name) + u" IDENTIFIED BY " +
                       CAccountRoles::QuotedText(password) + u" ACCOUNT UNLOCK"});
}

Outcome CAdminAccounts::SetOwnPassword(CDbConnection& db, std::u16string_view password) {
    // Without a FOR clause the statement applies to the account the connection is logged in with,
    // so it needs no right over other accounts.
    return RunAll(db, {u"SET PASSWORD = PASSWORD(" + CAccountRoles::QuotedText(password) + u")"});
}

std::u16string CAdminAccounts::OwnRowPasswordSql(std::u16string_view old_password,
                                                 std::u16string_view new_password) {
    // Both passwords are escaped because they stand inside quoted strings in the call.
    return SqlFormat(kOwnPasswordCall, {SqlEscape(old_password), SqlEscape(new_password)});
}

bool CAdminAccounts::Install(CDbConnection& db, std::u16string_view prefix,
                             std::u16string_view privileged_names,
                             std::vector<std::string>& report) {
    // Reads the error text at once, before another statement on the connection can replace it.
    auto fail = [&db, &report](const std::u16string& statement) {
        report.push_back(ToUtf8(statement) + ": " + db.LastErrorText());
        return false;
    };
    CRecord row;
    std::u16string database;
    {
        CDbResult result = db.Query(u"select database() as name");
        if (!result || !result.FillNext(row)) {
            return fail(u"select database()");
        }
        database = row.GetString(u"name");
    }
    // The console's own tables are granted on, so they are made first.
    std::vector<std::u16string> statements =
        CSharedHistory::CreateStatements(FromUtf8(db.CharacterSet()));
    statements.push_back(CEditPresence::CreateStatement(FromUtf8(db.CharacterSet())));
    for (std::u16string& statement : CAccountRoles::InstallStatements(database, prefix)) {
        statements.push_back(std::move(statement));
    }
    // Unlike the accounts further down, these steps end the installation at the first failure,
    // since the later grants build on them.
    for (const std::u16string& statement : statements) {
        if (!db.Execute(statement)) {
            return fail(statement);
        }
    }
    // USER() names the client that calls, whereas CURRENT_USER() would name the definer inside
    // this procedure. The account name is what precedes the last @: for va_anna@localhost, 17 - 9
    // - 1 = 7 characters, "va_anna", which equals the prefix joined to the name "anna".
    const std::u16string procedure = SqlFormat(kOwnPasswordProcedure, {SqlEscape(prefix)});
    if (!db.Execute(procedure)) {
        return fail(procedure);
    }
    // RolesFor(0, false) gives the roles of an administrator with no rights bit set and no
    // management of users, so even he can change his own password.
    for (const std::u16string& role : CAccountRoles::RolesFor(0, false)) {
        const std::u16string grant = u"GRANT EXECUTE ON PROCEDURE venlora_own_password TO " +
                                     CAccountRoles::ServerNames(prefix, {role});
        if (!db.Execute(grant)) {
            return fail(grant);
        }
    }
    // The rows are gathered first and the result goes out of scope with the block, so Create's
    // statements do not run on the connection while it is still being read.
    std::vector<std::pair<Holder, std::u16string>> administrators;
    {
        CDbResult result = db.Query(kAdministrators);
        if (!result) {
            return fail(std::u16string(kAdministrators));
        }
        while (result.FillNext(row)) {
            administrators.emplace_back(HolderOf(row, privileged_names),
                                        row.GetString(u"password"));
        }
        if (result.Error() != 0) {
            return fail(std::u16string(kAdministrators));
        }
    }
    bool all = true;
    // One administrator's failure does not keep the others from getting their accounts; it adds a
    // report line and makes the final result false. The line gives the name rather than the
    // statement, which may contain his password.
    for (const auto& [holder, password] : administrators) {
        if (Create(db, prefix, holder, password) != Outcome::kDone) {
            report.push_back(ToUtf8(holder.name) + ": " + db.LastErrorText());
            all = false;
        }
    }
    return all;
}

std::optional<std::vector<std::u16string>> CAdminAccounts::TakeOwnRole(CDbConnection& db,
                                                                       std::u16string_view prefix) {
    const std::optional<std::vector<std::u16string>> granted = RoleNames(db, kGrantedRoles);
    if (!granted) {
        return std::nullopt;
    }
    // The account may hold other roles as well, so the first one that IsRightsRole recognises for
    // this prefix is taken.
    const auto own = std::find_if(granted->begin(), granted->end(), [prefix](const auto& role) {
        return CAccountRoles::IsRightsRole(prefix, role);
    });
    if (own == granted->end()) {
        // An account without a role of its own has no rights at all.
        return std::vector<std::u16string>{};
    }
    const std::u16string role = CAccountRoles::QuotedName(*own);
    // SET ROLE acts on this connection only, SET DEFAULT ROLE on the connections opened later;
    // both are needed for the first log-in and those after it to have the rights.
    if (!db.Execute(u"SET ROLE " + role) || !db.Execute(u"SET DEFAULT ROLE " + role)) {
        return std::nullopt;
    }
    return RoleNames(db, kEnabledRoles);
}

OperatorCheck CAdminAccounts::FindOwnRow(CDbConnection& db, std::u16string_view prefix,
                                         std::u16string_view name, CUserRecord& record,
                                         std::vector<std::u16string>& roles) {
    const std::u16string statement = SqlFormat(kOwnRow, {SqlEscape(name)});
    // Makes at most two passes. On a first log-in, pass one is denied, TakeOwnRole puts the role
    // in force, and pass two reads the row; a second denial ends the loop because took_role is
    // then true.
    for (bool took_role = false;; took_role = true) {
        CDbResult result = db.Query(statement);
        if (result) {
            if (!result.FillNext(record)) {
                // No row and no error means that the name is not in the table; an error while
                // fetching says nothing about the name.
                return result.Error() == 0 ? OperatorCheck::kNoSuchName : OperatorCheck::kFailed;
            }
            result.Release();
            roles = CAccountRoles::OwnRoles(prefix,
                                            SplitText(record.GetString(u"venlora_roles"), u"\t"));
            return OperatorCheck::kPassed;
        }
        const bool denied =
            db.IsConnected() && ClassifyWriteRefusal(db.LastError()) == WriteRefusal::kDenied;
        if (!denied) {
            return OperatorCheck::kFailed;
        }
        // An account whose own role is not yet in force may read nothing: its first log-in.
        // Still nothing once it is: his role is gone, he was deleted.
        if (took_role || !TakeOwnRole(db, prefix)) {
            return OperatorCheck::kNoSuchName;
        }
    }
}

bool CAdminAccounts::CheckOperator(CDbConnection& db, std::u16string_view prefix,
                                   std::u16string_view name, CUserRecord& record,
                                   std::vector<std::u16string>& roles) {
    return FindOwnRow(db, prefix, name, record, roles) == OperatorCheck::kPassed;
}

OperatorCheck CAdminAccounts::CheckPasswordAgain(const CDbLogin& login, std::u16string_view prefix,
                                                 std::u16string_view name,
                                                 std::u16string_view password) {
    // Works on a copy, so the session's login keeps the password that is needed below to tell the
    // two kinds of refusal apart.
    CDbLogin typed = login;
    typed.password.assign(password);
    const std::unique_ptr<CDbConnection> link = typed.Open();
    CUserRecord record;
    std::vector<std::u16string> roles;
    if (link->IsConnected()) {
        return FindOwnRow(*link, prefix, name, record, roles);
    }
    // Only a refusal of the account says anything about the password; for any other connection
    // failure the question stays open.
    if (link->LastConnectFailure() != CDbConnection::ConnectFailure::kAccountRefused) {
        return OperatorCheck::kFailed;
    }
    // Refused: a wrong password, or an account dropped with its administrator. The password he
    // logged in with tells which: it opens his account while it is there.
    const std::unique_ptr<CDbConnection> held = login.Open();
    if (!held->IsConnected()) {
        return held->LastConnectFailure() == CDbConnection::ConnectFailure::kAccountRefused
                   ? OperatorCheck::kNoSuchName
                   : OperatorCheck::kFailed;
    }
    const OperatorCheck row = FindOwnRow(*held, prefix, name, record, roles);
    // If the held password still opens the account and finds the row, the administrator exists and
    // the typed password was the wrong part. Any other result of FindOwnRow is passed on as it is.
    return row == OperatorCheck::kPassed ? OperatorCheck::kRefused : row;
}

PasswordChange CAdminAccounts::ChangePassword(CDbConnection& db, std::u16string_view prefix,
                                              const CUserRecord& record, std::u16string_view name,
                                              std::u16string_view new_password, bool reset,
                                              bool own) {
    // Here record.Password() must hold the old password as typed, since the procedure compares it
    // with the row. A reset checks no old password and so takes the other branch, even for one's
    // own row.
    if (own && !reset) {
        switch (db.Write(OwnRowPasswordSql(record.Password(), new_password))) {
            case CDbConnection::WriteResult::kDone:
                break;
            case CDbConnection::WriteResult::kRefused:
                return PasswordChange::kFailed;
            case CDbConnection::WriteResult::kNoLink:
            case CDbConnection::WriteResult::kNotSent:
                return PasswordChange::kLinkDown;
            // The statement may have reached the server before the answer was lost, so the row may
            // or may not have changed; kNoLink and kNotSent above are reported as a link that is
            // down instead.
            case CDbConnection::WriteResult::kNoAnswer:
            case CDbConnection::WriteResult::kAnswerLost:
                return PasswordChange::kUnknown;
        }
        // The procedure matched no row: the old password is not his (or his row is gone).
        if (db.AffectedRows() == 0) {
            return PasswordChange::kOldPasswordWrong;
        }
        RecordPasswordChange(record);
    } else {
        const PasswordChange row = TryChangePassword(db, record, new_password, true);
        if (row != PasswordChange::kChanged) {
            return row;
        }
    }
    // The row is changed before the account, so a wrong old password ends the method with the
    // account untouched. If this second step fails, kAccountNotChanged tells the caller that the
    // row already has the new password and the account does not.
    const Outcome account =
        own ? SetOwnPassword(db, new_password) : SetPassword(db, prefix, name, new_password);
    if (account != Outcome::kDone) {
        return PasswordChange::kAccountNotChanged;
    }
    // Comes only after the account has changed: set earlier, the session would hold a password
    // that the server refuses if the change failed.
    if (own) {
        CDbSession::SetPassword(new_password);
    }
    return PasswordChange::kChanged;
}

std::unique_ptr<CDbConnection> CAdminAccounts::OpenOwn(const CDbLogin& login,
                                                       std::u16string_view prefix) {
    std::unique_ptr<CDbConnection> link = login.Open();
    // This error means that the server accepted the account but not its access to the database.
    // Other failures are handed back for the caller to examine.
    if (link->IsConnected() || link->ConnectError() != ER_DBACCESS_DENIED_ERROR) {
        return link;
    }
    CDbLogin bare = login;
    bare.database.clear();
    const std::unique_ptr<CDbConnection> first = bare.Open();
    if (!first->IsConnected() || !TakeOwnRole(*first, prefix)) {
        // Returns the first link, so the caller still sees the original connection error.
        return link;
    }
    // A default role takes effect when a connection is made, so the database is asked for on a new
    // link.
    return login.Open();
}
