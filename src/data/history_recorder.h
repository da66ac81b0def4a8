#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/db_login.h"
#include "data/history_entry.h"
#include "data/history_store.h"

class CRecord;

// Writes every change the console sends into the history while a session records: the record
// operations of CDbConnection and the batch updates call it after the server took the statement
// (and after its matched rows and new key were read). The history is the local file, or, when
// the site keeps one, the site's shared history (CSharedHistory), written over a connection of
// its own with the session's login. A history that cannot be written never stops a save; the
// first failure of a session is handed to the failure reporter, later ones are not.
//
// The first change of a session also removes the entries older than the retention
// (CHistoryRetention), unless a history window is open: then a later change does.
class CHistoryRecorder {
  public:
    struct Session {
        std::u16string operator_name;
        std::u16string server;
        std::u16string database;
        // The computer's host name; MachineName() when left empty.
        std::u16string machine;
        // Whether the session removes the entries the retention no longer keeps: on their own
        // database accounts only those who manage the administrators may.
        bool prunes = true;
    };

    // Starts recording for the session into the local file (opened at the first change).
    static void Start(Session session, std::filesystem::path file);
    // Starts recording for the session into the site's shared history, over a connection with
    // the login (opened at the first change). The local file stays the one named for reading
    // when the shared history is switched off again.
    static void StartShared(Session session, CDbLogin login, std::filesystem::path file);
    static void Stop();
    static bool Active();
    // The session being recorded (empty when none).
    static const Session& CurrentSession();
    // True while the session records into the shared history.
    static bool Shared();
    static const std::filesystem::path& File();
    // This computer's host name.
    static std::u16string MachineName();

    // The history a window reads: the one this session records into; without a session, the
    // shared one when the deployment says SharedHistory 1, else the local default file.
    // Nothing, with error empty, when there is no local file yet (nothing was recorded here);
    // nothing, with error set, when it cannot be opened.
    static std::unique_ptr<CHistoryStore> OpenForReading(std::string& error);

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
