#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/history_store.h"

class CDbConnection;
class CDbResult;
struct CDbLogin;

// The history of changes of the whole site, kept in the site's own database in two tables of the
// console's own, venlora_history_entries and venlora_history_changes, so that every administrator
// sees every change. The tables are created on first use when the account may create tables;
// when it may not, Error says so plainly (and names the tables for whoever may create them).
//
// Every statement is the store's own; it goes over the connection the store is given. The
// recorder gives it a connection of its own beside the session's, so that an entry written after
// a save never changes what the save's statement left to read (matched rows, the new key).
class CSharedHistory : public CHistoryStore {
  public:
    static constexpr const char16_t* kEntriesTable = u"venlora_history_entries";
    static constexpr const char16_t* kChangesTable = u"venlora_history_changes";
    // The statements that make the two tables when they are not there, in the character set.
    static std::vector<std::u16string> CreateStatements(std::u16string_view charset);

    // Uses the session's connection (CDbSession::Current), asked anew for every statement.
    CSharedHistory();
    // Opens a connection of its own with the login; Error tells when it could not connect.
    explicit CSharedHistory(const CDbLogin& login);
    ~CSharedHistory() override;

    // Makes the tables when they are missing. False, with Error set, when they are missing and
    // cannot be made.
    bool Prepare();

    bool Append(HistoryEntry& entry) override;
    // An empty list while the tables do not exist yet: nothing was recorded.
    std::optional<std::vector<HistoryEntry>> Entries(const HistoryQuery& query) override;
    std::optional<std::vector<HistoryChange>> Changes(std::int64_t entry_id) override;
    std::optional<HistoryEntry> Entry(std::int64_t entry_id) override;
    bool Prune(std::time_t before) override;
    const std::string& Error() const override { return error_; }
    std::string Where() const override;

  private:
    bool Fail(const std::string& what);
    // After the last row of a result: releases it; false (the failure noted) when the rows
    // ended on an error instead of at their end.
    bool RowsComplete(CDbResult& result);
    // True when both tables are there; nothing when that could not be asked.
    std::optional<bool> TablesExist();
    // Fills the columns list of each entry from their changes, one statement for all.
    bool FillColumns(std::vector<HistoryEntry>& entries);
    // The entries the conditions (made once the tables are known) let through, newest first.
    std::optional<std::vector<HistoryEntry>> Select(
        const std::function<std::u16string(const CSharedHistory&)>& where,
        const HistoryQuery& query);
    // One bound of a period (format kTimeFrom or kTimeUntil) as the tables can compare it.
    std::u16string PeriodCondition(const char16_t* format, std::time_t moment, bool from) const;

    CDbConnection& Db();

    std::unique_ptr<CDbConnection> own_;
    bool prepared_ = false;
    // True when the entries table holds its writers' offsets: times are then written in UTC.
    bool offsets_ = false;
    std::string error_;
};
