#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/record.h"
#include "shell/operator.h"

class CDbConnection;

// Rights bits of users.power. Bits 0x1, 0x2, 0x4, 0x10, 0x20 and 0x80 belong to features of the
// web site; the console stores them but gates nothing on them. kRightUserManagement is bit 31, so
// a mask holding it is negative as a signed 32-bit number: test bits on the unsigned mask.
enum UserRight : std::uint32_t {
    kRightGuestBook = 0x1,
    kRightFriendship = 0x2,
    kRightMailingList = 0x4,
    kRightNews = 0x8,
    kRightForum = 0x10,
    kRightSearch = 0x20,
    kRightHistoryUpdates = 0x40,
    kRightFtp = 0x80,
    kRightAlbums = 0x100,
    kRightKaraoke = 0x200,
    kRightPhotos = 0x400,
    kRightWhereabouts = 0x800,
    kRightRecentTopics = 0x1000,
    kRightProgrammeGuide = 0x2000,
    kRightFanStars = 0x4000,
    kRightQuotations = 0x8000,
    kRightFanArticles = 0x10000,
    kRightForumAdministration = 0x20000,
    kRightPolls = 0x40000,
    kRightUserManagement = kUserManagementBit,
};

// The rights the administrator editor offers, in its list order.
struct UserRightEntry {
    std::u16string_view name;
    UserRight bit;
};
extern const std::array<UserRightEntry, 20> kUserRightList;

// One row of the site's administrators table "users". Loaded rows also carry "member_name", the
// name of the linked forum member (empty when forum_uid links to none), which is never written.
// The password is the site's own plain text: it is compared and written, never logged or shown.
class CUserRecord : public CRecord {
  public:
    explicit CUserRecord(int id = 0);

    std::u16string ColumnList() const override;
    // All administrators with id 0, otherwise the row with the record's id.
    std::u16string SelectSql() const override;
    // The forum member's name comes from the board's members.
    bool StoredDiffersFromWritten() const override { return true; }
    // Leaves password, regtime and regip untouched.
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    // The server sets regtime.
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    // Sets the row's password to new_password. With check_old the row must also still hold the
    // password in this record, compared exactly (letter case and trailing blanks count).
    std::u16string PasswordSql(std::u16string_view new_password, bool check_old) const;

    int Id() const { return GetInt(u"id"); }
    std::u16string Name() const { return GetString(u"name"); }
    std::u16string Password() const { return GetString(u"password"); }
    std::u16string Email() const { return GetString(u"email"); }
    std::u16string Regip() const { return GetString(u"regip"); }
    std::u16string WebsiteName() const { return GetString(u"websitename"); }
    std::u16string WebsiteUrl() const { return GetString(u"websiteurl"); }
    std::u16string WebsiteEmail() const { return GetString(u"websiteemail"); }
    std::u16string Signature() const { return GetString(u"signature"); }
    std::u16string MemberName() const { return GetString(u"member_name"); }

    // 32-bit masks: stored as the signed value of the same bits, read back whatever the sign.
    std::uint32_t Power() const;
    void SetPower(std::uint32_t power);
    bool HasRight(UserRight right) const { return (Power() & right) != 0; }
    // The colour picker's value, 0x00BBGGRR, 0xFF000000 meaning automatic.
    std::uint32_t Color() const;
    void SetColor(std::uint32_t color);
};

// The login check: the first row whose name matches (the server's comparison) fills the record,
// and the check passes when that row's password equals the typed one code unit for code unit.
// A row whose stored password is empty never passes.
// False when the statement fails or no row comes back.
bool CheckOperator(CDbConnection& connection, std::u16string_view name,
                   std::u16string_view password, CUserRecord& record);

// The same check, telling what it found.
enum class OperatorCheck {
    kPassed,
    kRefused,     // the row is there, but the password differs (or the row has none)
    kNoSuchName,  // no row has the name: the administrator was deleted (or renamed)
    kFailed,      // the statement failed: nothing is known
};
OperatorCheck CheckOperatorRow(CDbConnection& connection, std::u16string_view name,
                               std::u16string_view password, CUserRecord& record);

// What became of a password change, so that the dialog can say what failed.
enum class PasswordChange {
    kChanged,
    kOldPasswordWrong,     // the row is there, but does not hold the old password typed
    kNoSuchAdministrator,  // no row has the id (deleted meanwhile)
    kTooLong,              // the column cannot hold the new password; nothing was changed
    kFailed,               // the server refused the statement
    kLinkDown,             // the link broke and the password is not changed
    kUnknown,              // the link broke after the statement left, and could not be checked
    kAccountNotChanged,    // the users row holds the new password, his database account not
};

// Puts a password change of the record's row in the history, without either password.
void RecordPasswordChange(const CUserRecord& record);

// Sets the password of the row with the record's id, as ChangePassword, and says what failed.
PasswordChange TryChangePassword(CDbConnection& connection, const CUserRecord& record,
                                 std::u16string_view new_password, bool skip_old_check);

// Sets the password of the row with the record's id. Unless skip_old_check is set, the record's
// password (the old password typed by the user) must match the stored one. True only when the
// server accepted the statement and it matched the row (setting the password the row already
// holds counts): a wrong old password or an unknown id give false.
bool ChangePassword(CDbConnection& connection, const CUserRecord& record,
                    std::u16string_view new_password, bool skip_old_check);
// The same on the session's current connection.
bool ChangePassword(const CUserRecord& record, std::u16string_view new_password,
                    bool skip_old_check);
