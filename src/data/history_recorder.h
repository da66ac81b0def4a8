#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "data/history_entry.h"

class CRecord;

// Writes every change the console sends into the local history while a session records: the
// record operations of CDbConnection and the batch updates call it after the server took the
// statement. A history that cannot be written never stops a save; the first failure of a session
// is handed to the failure reporter, later ones are not.
class CHistoryRecorder {
  public:
    struct Session {
        std::u16string operator_name;
        std::u16string server;
        std::u16string database;
    };

    // Starts recording for the session into the file (opened at the first change).
    static void Start(Session session, std::filesystem::path file);
    static void Stop();
    static bool Active();
    // The session being recorded (empty when none).
    static const Session& CurrentSession();
    static const std::filesystem::path& File();

    // Told the reason of the first failure of a session.
    static void SetFailureReporter(std::function<void(const std::string& reason)> reporter);

    // A column whose values are never recorded (a password): only that it changed.
    static bool IsSecretColumn(std::u16string_view column);

    // The columns of before whose value differs in after; secret ones without their values.
    static std::vector<HistoryChange> ChangedColumns(const CRecord& before, const CRecord& after);

    // Entries of one row. An update that changed nothing is not recorded.
    static void RecordInsert(std::u16string_view table, std::u16string_view key,
                             const CRecord& written);
    static void RecordUpdate(std::u16string_view table, std::u16string_view key,
                             const CRecord& before, const CRecord& written);
    static void RecordDelete(std::u16string_view table, std::u16string_view key,
                             const CRecord& before);
    // Fills time, operator, server and database, then stores the entry.
    static void Record(HistoryEntry entry);
};
