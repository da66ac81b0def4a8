#include "admins/admin_records.h"

#include "data/column_lengths.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/history_recorder.h"
#include "data/sql_format.h"
#include "data/text_split.h"
#include "data/utf.h"

namespace {

constexpr std::u16string_view kColumnList =
    u"id,name,password,sex,email,birthday,color,regtime,regip,power,websitename,websiteurl,"
    u"websiteemail,signature";

constexpr std::u16string_view kSelectSql =
    u"select u.id,u.name,u.password,u.sex,u.email,u.birthday,u.color,u.regtime,u.regip,u.power,"
    u"u.websitename,u.websiteurl,u.websiteemail,u.signature,u.forum_uid,m.name member_name from "
    u"users as u left join ibf_members as m on u.forum_uid=m.id";
constexpr std::u16string_view kSelectKeyFilter = u" where u.id=";

constexpr std::u16string_view kInsertSql =
    u"insert into users(name,password,sex,email,birthday,color,regtime,regip,power,websitename,"
    u"websiteurl,websiteemail,signature,forum_uid) "
    u"values('%s','%s','%s','%s','%s',%d,Now(),'%s',%d,'%s','%s','%s','%s',%d)";

constexpr std::u16string_view kUpdateSql =
    u"update users set name='%s',sex='%s',email='%s',birthday='%s',color=%d,power=%d,"
    u"websitename='%s',websiteurl='%s',websiteemail='%s',signature='%s',forum_uid=%d where id=%d";

constexpr std::u16string_view kDeleteSql = u"delete from users where id=%d";

constexpr std::u16string_view kPasswordSql = u"update users set password='%s' where id=%d";
// The column's collation ignores letter case and trailing blanks; the old password must match
// exactly, as at login, so the comparison is made on the bytes.
constexpr std::u16string_view kOldPasswordCondition = u" and binary password='%s'";
constexpr std::u16string_view kPasswordHeldSql =
    u"select binary password=binary '%s' as held from users where id=%d";

constexpr std::u16string_view kLoginSql = u"select * from users where name='%s'";
// The same on a link whose set-up waits (CDbConnection::QueryBeforeSetup): the name as a
// hexadecimal literal, read the same whatever the session's mode, and the session as the server
// made it, so that the set-up is sent only when it would change something. %s: the name's UTF-8
// bytes in hexadecimal.
constexpr std::u16string_view kLoginBeforeSetupSql =
    u"select *,@@SESSION.sql_mode as venlora_mode,@@character_set_connection as venlora_charset,"
    u"@@character_set_results as venlora_results,(select variable_value from "
    u"information_schema.session_variables where variable_name='WSREP_ON') as venlora_wsrep "
    u"from users where name=convert(X'%s' using utf8mb4)";

// A 32-bit mask as the signed value that the table's INT column holds.
std::int64_t SignedMask(std::uint32_t mask) {
    return static_cast<std::int32_t>(mask);
}

}  // namespace

const std::array<UserRightEntry, 20> kUserRightList = {{
    {u"留言管理", kRightGuestBook},
    {u"交友管理", kRightFriendship},
    {u"邮件列表管理", kRightMailingList},
    {u"新闻管理", kRightNews},
    {u"论坛管理", kRightForum},
    {u"搜索管理", kRightSearch},
    {u"网站历史更新管理", kRightHistoryUpdates},
    {u"FTP管理", kRightFtp},
    {u"专辑信息维护", kRightAlbums},
    {u"Zavu迷K歌管理", kRightKaraoke},
    {u"照片管理", kRightPhotos},
    {u"行踪管理", kRightWhereabouts},
    {u"近期热点", kRightRecentTopics},
    {u"节目导向", kRightProgrammeGuide},
    {u"Zavu迷之星", kRightFanStars},
    {u"精彩文字", kRightQuotations},
    {u"Zavu迷文章", kRightFanArticles},
    {u"Quelmar论坛管理", kRightForumAdministration},
    {u"投票管理", kRightPolls},
    {u"用户权限管理", kRightUserManagement},
}};

CUserRecord::CUserRecord(int id) {
    SetInt(u"id", id);
}

std::u16string CUserRecord::TableName() const {
    return u"users";
}

std::u16string CUserRecord::ColumnList() const {
    return std::u16string(kColumnList);
}

std::u16string CUserRecord::SelectSql() const {
    return KeyedSelect(kSelectSql, kSelectKeyFilter);
}

std::u16string CUserRecord::InsertSql() const {
    return SqlFormat(
        kInsertSql,
        {SqlEscape(Name()), SqlEscape(Password()), SqlEscape(GetString(u"sex")), SqlEscape(Email()),
         SqlEscape(GetString(u"birthday")), SignedMask(Color()), SqlEscape(Regip()),
         SignedMask(Power()), SqlEscape(WebsiteName()), SqlEscape(WebsiteUrl()),
         SqlEscape(WebsiteEmail()), SqlEscape(Signature()), std::int64_t{GetInt(u"forum_uid")}});
}

std::u16string CUserRecord::UpdateSql() const {
    return SqlFormat(
        kUpdateSql,
        {SqlEscape(Name()), SqlEscape(GetString(u"sex")), SqlEscape(Email()),
         SqlEscape(GetString(u"birthday")), SignedMask(Color()), SignedMask(Power()),
         SqlEscape(WebsiteName()), SqlEscape(WebsiteUrl()), SqlEscape(WebsiteEmail()),
         SqlEscape(Signature()), std::int64_t{GetInt(u"forum_uid")}, std::int64_t{Id()}});
}

std::u16string CUserRecord::DeleteSql() const {
    return SqlFormat(kDeleteSql, {std::int64_t{Id()}});
}

std::u16string CUserRecord::PasswordSql(std::u16string_view new_password, bool check_old) const {
    std::u16string statement =
        SqlFormat(kPasswordSql, {SqlEscape(new_password), std::int64_t{Id()}});
    if (check_old) {
        statement += SqlFormat(kOldPasswordCondition, {SqlEscape(Password())});
    }
    return statement;
}

// Masks come back as signed text ("-2147483648"); a mask set from an unsigned value reads the
// same, because only the low 32 bits count.
std::uint32_t CUserRecord::Power() const {
    return static_cast<std::uint32_t>(GetInt64(u"power"));
}

void CUserRecord::SetPower(std::uint32_t power) {
    SetInt(u"power", SignedMask(power));
}

std::uint32_t CUserRecord::Color() const {
    return static_cast<std::uint32_t>(GetInt64(u"color"));
}

void CUserRecord::SetColor(std::uint32_t color) {
    SetInt(u"color", SignedMask(color));
}

namespace {

std::u16string HexOfUtf8(std::u16string_view text) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string hex;
    for (const unsigned char byte : ToUtf8(text)) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

bool HasMode(std::u16string_view modes, std::u16string_view mode) {
    for (const std::u16string& item : SplitText(modes, u",")) {
        if (item == mode) {
            return true;
        }
    }
    return false;
}

// The operator's row read before the link's set-up, which then follows only when the session
// differs from what it would make (the mode, the character set, a cluster's causal reads). A row
// read in another character set than utf8mb4 is read again once the set-up is in. True when the
// row (or that there is none) was read and counts.
bool ReadBeforeSetup(CDbConnection& connection, std::u16string_view name, CUserRecord& record,
                     bool& found) {
    CDbResult result =
        connection.QueryBeforeSetup(SqlFormat(kLoginBeforeSetupSql, {HexOfUtf8(name)}));
    if (!result) {
        connection.FinishSetup(true);
        return false;
    }
    found = result.FillNext(record);
    const bool failed = result.Error() != 0;
    result.Release();
    const std::u16string mode = record.GetString(u"venlora_mode");
    const bool as_set_up = !failed && found && HasMode(mode, u"STRICT_TRANS_TABLES") &&
                           !HasMode(mode, u"NO_BACKSLASH_ESCAPES") &&
                           record.GetString(u"venlora_charset") == u"utf8mb4" &&
                           record.GetString(u"venlora_results") == u"utf8mb4" &&
                           record.GetString(u"venlora_wsrep") != u"ON";
    return connection.FinishSetup(!as_set_up) && !failed &&
           (!found || record.GetString(u"venlora_charset") == u"utf8mb4");
}

}  // namespace

OperatorCheck CheckOperatorRow(CDbConnection& connection, std::u16string_view name,
                               std::u16string_view password, CUserRecord& record) {
    if (connection.SetupDeferred()) {
        bool found = false;
        if (ReadBeforeSetup(connection, name, record, found)) {
            if (!found) {
                return OperatorCheck::kNoSuchName;
            }
            return !record.Password().empty() && record.Password() == password
                       ? OperatorCheck::kPassed
                       : OperatorCheck::kRefused;
        }
        // Not read, or read in another character set: read as usual, after the set-up.
        record = CUserRecord();
    }
    CDbResult result = connection.Query(SqlFormat(kLoginSql, {SqlEscape(name)}));
    if (!result) {
        return OperatorCheck::kFailed;
    }
    if (!result.FillNext(record)) {
        const bool failed = result.Error() != 0;
        result.Release();
        return failed ? OperatorCheck::kFailed : OperatorCheck::kNoSuchName;
    }
    // Only the first row takes part; the rest are drained before the next statement.
    result.Release();
    // A new administrator is stored without a password until one is set for him; such a row
    // must not open the console to anyone who knows the name.
    return !record.Password().empty() && record.Password() == password ? OperatorCheck::kPassed
                                                                       : OperatorCheck::kRefused;
}

bool CheckOperator(CDbConnection& connection, std::u16string_view name,
                   std::u16string_view password, CUserRecord& record) {
    return CheckOperatorRow(connection, name, password, record) == OperatorCheck::kPassed;
}

namespace {

// Characters as the server counts them: a character outside the Basic Multilingual Plane is one.
int CharacterCount(std::u16string_view text) {
    int count = 0;
    for (const char16_t unit : text) {
        count += (unit >= 0xDC00 && unit <= 0xDFFF) ? 0 : 1;
    }
    return count;
}

}  // namespace

// Recorded as changed, without either password.
void RecordPasswordChange(const CUserRecord& record) {
    HistoryEntry entry;
    entry.table = u"users";
    entry.key = record.GetString(u"id");
    entry.action = HistoryEntry::Action::kUpdate;
    entry.changes.push_back(HistoryChange{u"password", {}, {}, true});
    CHistoryRecorder::Record(std::move(entry));
}

namespace {

// A change whose answer was lost: the row, read on a new link, tells whether it holds the new
// password (compared on the bytes, as at login).
PasswordChange AfterLostPasswordChange(CDbConnection& connection, const CUserRecord& record,
                                       std::u16string_view new_password) {
    CRecord row;
    switch (connection.FindRow(
        SqlFormat(kPasswordHeldSql, {SqlEscape(new_password), std::int64_t{record.Id()}}), row)) {
        case CDbConnection::Lookup::kFound:
            break;
        case CDbConnection::Lookup::kMissing:
            return PasswordChange::kNoSuchAdministrator;
        case CDbConnection::Lookup::kFailed:
            return PasswordChange::kUnknown;
    }
    if (row.GetInt(u"held") != 1) {
        return PasswordChange::kLinkDown;
    }
    RecordPasswordChange(record);
    return PasswordChange::kChanged;
}

}  // namespace

PasswordChange TryChangePassword(CDbConnection& connection, const CUserRecord& record,
                                 std::u16string_view new_password, bool skip_old_check) {
    switch (connection.Write(record.PasswordSql(new_password, !skip_old_check))) {
        case CDbConnection::WriteResult::kDone:
            break;
        case CDbConnection::WriteResult::kRefused: {
            // The session's strict mode refuses a text longer than its column.
            const int length = CColumnLengths::Load(connection, u"users").Of(u"password");
            return length > 0 && CharacterCount(new_password) > length ? PasswordChange::kTooLong
                                                                       : PasswordChange::kFailed;
        }
        case CDbConnection::WriteResult::kNoLink:
        case CDbConnection::WriteResult::kNotSent:
            return PasswordChange::kLinkDown;
        case CDbConnection::WriteResult::kNoAnswer:
            return PasswordChange::kUnknown;
        case CDbConnection::WriteResult::kAnswerLost:
            return AfterLostPasswordChange(connection, record, new_password);
    }
    if (connection.AffectedRows() == 0) {
        // No row matched: the administrator is gone, or (when it was checked) the old password
        // is not the stored one.
        CUserRecord stored(record.Id());
        switch (connection.FindRecord(stored)) {
            case CDbConnection::Lookup::kFound:
                return skip_old_check ? PasswordChange::kFailed : PasswordChange::kOldPasswordWrong;
            case CDbConnection::Lookup::kMissing:
                return PasswordChange::kNoSuchAdministrator;
            case CDbConnection::Lookup::kFailed:
                break;
        }
        return PasswordChange::kFailed;
    }
    RecordPasswordChange(record);
    return PasswordChange::kChanged;
}

bool ChangePassword(CDbConnection& connection, const CUserRecord& record,
                    std::u16string_view new_password, bool skip_old_check) {
    return TryChangePassword(connection, record, new_password, skip_old_check) ==
           PasswordChange::kChanged;
}

bool ChangePassword(const CUserRecord& record, std::u16string_view new_password,
                    bool skip_old_check) {
    return ChangePassword(CDbSession::Current(), record, new_password, skip_old_check);
}
