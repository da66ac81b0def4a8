#include "data/db_connection.h"

#include <mysql.h>

#include "data/tick_clock.h"
#include "data/utf.h"

CDbConnection::CDbConnection(std::u16string_view host, std::u16string_view database,
                             std::u16string_view account, std::u16string_view password, int port)
    : host_(host),
      database_(database),
      account_(account),
      password_(password),
      port_(port),
      last_activity_(CTickClock::Now()) {
    handle_ = mysql_init(nullptr);
    if (handle_ == nullptr) {
        return;
    }
    const std::string host_bytes = ToNarrow(host_);
    const std::string account_bytes = ToNarrow(account_);
    const std::string password_bytes = ToNarrow(password_);
    const std::string database_bytes = ToNarrow(database_);
    // Never wait forever for a server that does not answer the handshake.
    const unsigned int connect_timeout = 10;
    mysql_options(handle_, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    if (mysql_real_connect(handle_, host_bytes.c_str(), account_bytes.c_str(),
                           password_bytes.c_str(), database_bytes.c_str(),
                           static_cast<unsigned>(port_), nullptr, 0) == nullptr) {
        return;
    }
    last_activity_ = CTickClock::Now();
    connected_ = true;
    // utf8mb4, so that characters outside the Basic Multilingual Plane survive a round trip.
    mysql_set_character_set(handle_, "utf8mb4");
    Execute(u"SET NAMES 'utf8mb4'");
}

CDbConnection::~CDbConnection() {
    Close();
}

void CDbConnection::Close() {
    if (handle_ != nullptr) {
        mysql_close(handle_);
        handle_ = nullptr;
    }
    connected_ = false;
}

bool CDbConnection::Send(std::u16string_view statement) {
    if (!connected_ || handle_ == nullptr) {
        return false;
    }
    const std::size_t length = EncodeUtf8(statement.data(), statement.size(), nullptr, 0);
    std::string bytes(length, '\0');
    EncodeUtf8(statement.data(), statement.size(), bytes.data(), bytes.size());
    last_activity_ = CTickClock::Now();
    return mysql_real_query(handle_, bytes.data(), bytes.size()) == 0;
}

CDbResult CDbConnection::Query(std::u16string_view statement) {
    if (!Send(statement)) {
        return CDbResult();
    }
    return CDbResult(mysql_use_result(handle_));
}

bool CDbConnection::Execute(std::u16string_view statement) {
    if (!Send(statement)) {
        return false;
    }
    // A statement that unexpectedly produced rows must not block the next one.
    if (mysql_field_count(handle_) != 0) {
        if (MYSQL_RES* rows = mysql_use_result(handle_)) {
            mysql_free_result(rows);
        }
    }
    return true;
}

bool CDbConnection::ExecuteNonEmpty(const std::u16string& statement) {
    return !statement.empty() && Execute(statement);
}

std::uint64_t CDbConnection::AffectedRows() const {
    if (!connected_ || handle_ == nullptr) {
        return 0;
    }
    const my_ulonglong rows = mysql_affected_rows(handle_);
    return rows == static_cast<my_ulonglong>(-1) ? 0 : rows;
}

int CDbConnection::InsertId() const {
    if (!connected_ || handle_ == nullptr) {
        return 0;
    }
    return static_cast<int>(static_cast<std::uint32_t>(mysql_insert_id(handle_)));
}

bool CDbConnection::LoadRecord(CRecord& record) {
    CDbResult result = Query(record.SelectSql());
    if (!result) {
        return false;
    }
    // An empty result leaves the record exactly as built; releasing the result drains the rest.
    return result.FillNext(record);
}
