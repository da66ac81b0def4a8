#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/db_result.h"
#include "data/record.h"
#include "data/record_list.h"

struct st_mysql;

// One client connection to the site database. Connects at construction and never throws:
// IsConnected tells the outcome, and every operation on a connection that failed to connect
// reports failure without touching the library.
class CDbConnection {
  public:
    CDbConnection(std::u16string_view host, std::u16string_view database,
                  std::u16string_view account, std::u16string_view password, int port);
    CDbConnection(const CDbConnection&) = delete;
    CDbConnection& operator=(const CDbConnection&) = delete;
    virtual ~CDbConnection();

    bool IsConnected() const { return connected_; }
    const std::u16string& Host() const { return host_; }
    int Port() const { return port_; }

    // A streamed result, or an empty one when not connected or the statement was rejected.
    CDbResult Query(std::u16string_view statement);
    bool Execute(std::u16string_view statement);
    // Rows changed by the last statement; 0 when not connected.
    std::uint64_t AffectedRows() const;
    int InsertId() const;
    // Tick of the last statement, or of the connect. A connection that failed to connect counts
    // its creation time, so the idle rule releases it like any other.
    std::uint32_t LastActivity() const { return last_activity_; }
    void Close();

    // Record operations.
    bool LoadRecord(CRecord& record);
    template <typename Record>
    bool LoadRecordList(std::u16string_view statement, CRecordList<Record>& list);
    // Hands each row, as a record of the table class, to visit while the rows stream in, so a
    // caller that keeps only what it shows never holds the whole list. False when the statement
    // failed (visit is then never called).
    template <typename Record, typename Visit>
    bool ForEachRecord(std::u16string_view statement, Visit&& visit);
    bool InsertRecord(const CRecord& record) { return ExecuteNonEmpty(record.InsertSql()); }
    bool UpdateRecord(const CRecord& record) { return ExecuteNonEmpty(record.UpdateSql()); }
    bool DeleteRecord(const CRecord& record) { return ExecuteNonEmpty(record.DeleteSql()); }

  private:
    // A table that offers no statement for an operation must not be changed by it.
    bool ExecuteNonEmpty(const std::u16string& statement);
    bool Send(std::u16string_view statement);

    std::u16string host_;
    std::u16string database_;
    std::u16string account_;
    std::u16string password_;
    int port_ = 0;
    struct st_mysql* handle_ = nullptr;
    bool connected_ = false;
    std::uint32_t last_activity_ = 0;
};

template <typename Record, typename Visit>
bool CDbConnection::ForEachRecord(std::u16string_view statement, Visit&& visit) {
    CDbResult result = Query(statement);
    if (!result) {
        return false;
    }
    // One working record serves every row: each row overwrites the columns of the result.
    Record working;
    while (result.FillNext(working)) {
        visit(static_cast<const Record&>(working));
    }
    return true;
}

template <typename Record>
bool CDbConnection::LoadRecordList(std::u16string_view statement, CRecordList<Record>& list) {
    return ForEachRecord<Record>(statement, [&list](const Record& row) { list.push_back(row); });
}
