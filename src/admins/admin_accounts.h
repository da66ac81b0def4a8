#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CDbConnection;
class CRecord;
struct CDbLogin;
class CSettings;
class CUserRecord;
enum class OperatorCheck;
enum class PasswordChange;

// The database accounts of the administrators, when each logs in with one of his own (deployment
// value DatabaseLogin "operator"): the account's name is DatabaseAccountPrefix (default "va_")
// and his name, his rights are the roles of CAccountRoles gathered in a role of his own, and the
// account's password is his password. The administrators' management keeps them in step with the
// users rows; the server then refuses whatever his rights do not allow, whatever program he uses.
class CAdminAccounts {
  public:
    // What became of a change of an account.
    enum class Outcome {
        kDone,
        kNoGrantRight,  // the operator's account may not make or change accounts
        kFailed,        // the server refused it for another reason, or the link broke
    };

    // One administrator as his account and role see him.
    struct Holder {
        std::int64_t id = 0;
        std::u16string name;
        std::uint32_t power = 0;
        bool manages_users = false;
    };

    // The administrator of a users row (id, name, power): he manages the administrators by bit 31
    // of power or by a name among the privileged ones (PrivilegedOperators).
    static Holder HolderOf(const CRecord& row, std::u16string_view privileged_names);

    // The deployment's way of logging in: true for DatabaseLogin "operator".
    static bool PerOperator(const CSettings& settings);
    static std::u16string Prefix(const CSettings& settings);
    static std::u16string AccountOf(std::u16string_view prefix, std::u16string_view name);
    // The account in the form the server's account statements take: 'name'@'%'.
    static std::u16string AccountSpec(std::u16string_view prefix, std::u16string_view name);

    // A new administrator: his account (locked until he has a password: a row is stored without
    // one first), his role and its grants.
    static Outcome Create(CDbConnection& db, std::u16string_view prefix, const Holder& holder,
                          std::u16string_view password);
    // A stored administrator changed: a rename moves the account, a change of rights grants and
    // revokes the roles.
    static Outcome Change(CDbConnection& db, std::u16string_view prefix, const Holder& before,
                          const Holder& after);
    // A deleted administrator: his account and his role go, so his open sessions lose every
    // right at their next statement.
    static Outcome Drop(CDbConnection& db, std::u16string_view prefix, std::int64_t id,
                        std::u16string_view name);
    // Sets the password of another administrator's account (and unlocks it).
    static Outcome SetPassword(CDbConnection& db, std::u16string_view prefix,
                               std::u16string_view name, std::u16string_view password);
    // Sets the password of the account the connection is logged in with.
    static Outcome SetOwnPassword(CDbConnection& db, std::u16string_view password);
    // The statement that changes the operator's own users row, old password checked, without
    // the right to read or write the passwords of the others (a procedure the owner installs).
    static std::u16string OwnRowPasswordSql(std::u16string_view old_password,
                                            std::u16string_view new_password);

    // A password change when each administrator logs in with his own account: the users row
    // (as the site reads it) and the account together; the record holds the id and, unless
    // reset, the old password typed. One's own row is changed through the procedure for it
    // (nobody reads or writes the others' passwords), another's (a reset by one who manages the
    // administrators) directly. When the change is the operator's own, the session logs in with
    // the new password from then on.
    static PasswordChange ChangePassword(CDbConnection& db, std::u16string_view prefix,
                                         const CUserRecord& record, std::u16string_view name,
                                         std::u16string_view new_password, bool reset, bool own);

    // Makes the roles, the procedure for one's own password, and an account for every
    // administrator of the users table (with his stored password; none: locked) on a connection
    // of the database's owner. Safe to run again. Errors go to the lines of report.
    static bool Install(CDbConnection& db, std::u16string_view prefix,
                        std::u16string_view privileged_names, std::vector<std::string>& report);

    // Opens the operator's link on his own account. His first log-in ever finds the database
    // closed to him (his role is not in force while the server lets him in): the link is then
    // opened without the database, his role made his default one, and the link opened again.
    static std::unique_ptr<CDbConnection> OpenOwn(const CDbLogin& login,
                                                  std::u16string_view prefix);

    // At log-in on the operator's own account, when his role is not in force yet (his first
    // log-in): makes it the role in force, and his default role, so that every later link has it
    // from its start. The roles in force afterwards (as the server names them), or nothing when
    // they cannot be read.
    static std::optional<std::vector<std::u16string>> TakeOwnRole(CDbConnection& db,
                                                                  std::u16string_view prefix);

    // The log-in check on the operator's own account (the server has checked his password):
    // his users row by his name, without the passwords' column, and the roles in force (without
    // the prefix). False when no row has the name or the row cannot be read.
    static bool CheckOperator(CDbConnection& db, std::u16string_view prefix,
                              std::u16string_view name, CUserRecord& record,
                              std::vector<std::u16string>& roles);
    // The same, telling a deleted administrator (no row, or his role gone) from a failure.
    static OperatorCheck FindOwnRow(CDbConnection& db, std::u16string_view prefix,
                                    std::u16string_view name, CUserRecord& record,
                                    std::vector<std::u16string>& roles);
    // The password typed to unlock a locked console, checked by the server on a link of its own
    // with the session's login: passed, refused (a wrong password), no such administrator (his
    // account or role is gone), or failed (the server cannot be asked).
    static OperatorCheck CheckPasswordAgain(const CDbLogin& login, std::u16string_view prefix,
                                            std::u16string_view name, std::u16string_view password);
};
