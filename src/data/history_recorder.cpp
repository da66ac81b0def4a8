/*
 * Keeps a history of single-row inserts, updates and deletes, with one process-wide state behind
 * the static methods. Starting a session only notes where to record; the store itself is opened by
 * the first entry. The insert, update and delete methods turn records into lists of column changes
 * and pass them to Record, which stamps the entry, opens the store if needed, prunes when due and
 * appends. Failures end here: they reach the reporter once a session and return nothing to the
 * caller. Reading goes through a separate store object, so a reader never shares the recording
 * one.
 */
#include "data/history_recorder.h"

#include <unistd.h>

#include <climits>
#include <ctime>
#include <iostream>
#include <memory>
#include <utility>

#include "data/change_history.h"
#include "data/history_retention.h"
#include "data/history_time.h"
#include "data/record.h"
#include "data/settings.h"
#include "data/shared_history.h"
#include "data/utf.h"

namespace {

struct RecorderState {
    bool active = false;
    CHistoryRecorder::Session session;
    std::filesystem::path file;
    // Set while the session records into the site's shared history.
    std::optional<CDbLogin> shared;
    // Null until the first entry of a session, and again after a failed append to the local file;
    // Record opens it when it finds it null.
    std::unique_ptr<CHistoryStore> history;
    bool prune_due = false;
    bool reported = false;
    std::function<void(const std::string&)> reporter;
};

RecorderState& State() {
    static RecorderState state;
    return state;
}

// Opens the history the session records into; nothing, with the reason, when it cannot.
std::unique_ptr<CHistoryStore> OpenRecorded(const RecorderState& state, std::string& error) {
    if (state.shared) {
        // Kept for the session: its tables are made (or found) by its first entry, and a link
        // it loses is opened again by its next statement.
        return std::make_unique<CSharedHistory>(*state.shared);
    }
    auto local = std::make_unique<CChangeHistory>();
    if (!local->Open(state.file)) {
        // Copied out before returning, because the store that holds the text is destroyed with
        // local.
        error = local->Error();
        return nullptr;
    }
    return local;
}

// Removes what the retention no longer keeps, once a session, while no window shows entries.
void PruneIfDue(RecorderState& state) {
    if (!state.prune_due || CHistoryRetention::WindowOpen()) {
        return;
    }
    // Cleared before the attempt, so neither a failed prune nor a retention of 0 days (keep
    // everything) is tried again this session. An open window returns above with the flag still
    // set.
    state.prune_due = false;
    const std::uint32_t days = CHistoryRetention::Days();
    if (days == 0) {
        return;
    }
    if (!state.history->Prune(CHistoryRetention::Cutoff(std::time(nullptr), days))) {
        // Old entries stay until a later session manages; recording goes on.
        std::cerr << "venlora: old history entries not removed: " << state.history->Error() << '\n';
    }
}

void ReportOnce(const std::string& reason) {
    RecorderState& state = State();
    if (state.reported) {
        return;
    }
    // Set before the call and even without a reporter: a reporter installed later in the session
    // is not told of an earlier failure.
    state.reported = true;
    if (state.reporter) {
        state.reporter(reason);
    }
}

}  // namespace

// Replaces whatever session was running. Dropping the old store makes the next entry open one for
// the new target, while the failure reporter is kept across sessions.
void CHistoryRecorder::Start(Session session, std::filesystem::path file) {
    RecorderState& state = State();
    state.active = true;
    state.session = std::move(session);
    if (state.session.machine.empty()) {
        state.session.machine = MachineName();
    }
    state.file = std::move(file);
    state.shared.reset();
    state.history.reset();
    state.prune_due = state.session.prunes;
    state.reported = false;
}

void CHistoryRecorder::StartShared(Session session, CDbLogin login, std::filesystem::path file) {
    Start(std::move(session), std::move(file));
    // Must follow Start, which clears the shared login; set earlier, it would be lost and the
    // session would record into the local file.
    State().shared = std::move(login);
}

void CHistoryRecorder::Stop() {
    RecorderState& state = State();
    state.active = false;
    state.shared.reset();
    state.history.reset();
}

bool CHistoryRecorder::Active() {
    return State().active;
}

const CHistoryRecorder::Session& CHistoryRecorder::CurrentSession() {
    return State().session;
}

bool CHistoryRecorder::Shared() {
    return State().active && State().shared.has_value();
}

std::u16string CHistoryRecorder::MachineName() {
    // Zero-filled and passed one byte short, so the name stays terminated even if gethostname cuts
    // it off.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return FromUtf8(name);
}

std::unique_ptr<CHistoryStore> CHistoryRecorder::OpenForReading(std::string& error) {
    error.clear();
    const RecorderState& state = State();
    // A running session decides by its own target; the setting counts only without one, and a
    // missing setting means local.
    const bool shared = state.active ? state.shared.has_value()
                                     : CSettings().ReadDword("SharedHistory").value_or(0) != 0;
    if (shared) {
        // Read over the session's own connection: reads leave nothing a save reads afterwards.
        return std::make_unique<CSharedHistory>();
    }
    const std::filesystem::path file = state.active ? state.file : CChangeHistory::DefaultFile();
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // file yet.
    std::error_code missing;
    if (!std::filesystem::exists(file, missing)) {
        return nullptr;
    }
    auto local = std::make_unique<CChangeHistory>();
    if (!local->Open(file)) {
        // Falls back to the path so that error is never empty here: an empty one tells the caller
        // there is no file yet.
        error = local->Error().empty() ? file.string() : local->Error();
        return nullptr;
    }
    return local;
}

const std::filesystem::path& CHistoryRecorder::File() {
    return State().file;
}

void CHistoryRecorder::SetFailureReporter(std::function<void(const std::string&)> reporter) {
    State().reporter = std::move(reporter);
}

// Matches "pass" anywhere, ignoring ASCII case: "UserPassword" is secret, and so is "Bypass".
bool CHistoryRecorder::IsSecretColumn(std::u16string_view column) {
    std::u16string lower(column);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return lower.find(u"pass") != std::u16string::npos;
}

// Compares as exact text, so "1" and "01" differ. Columns found in only one of the two records are
// left out.
std::vector<HistoryChange> CHistoryRecorder::ChangedColumns(const CRecord& before,
                                                            const CRecord& after) {
    std::vector<HistoryChange> changes;
    for (const auto& [column, old_value] : before.Columns()) {
        if (!after.HasColumn(column)) {
            continue;
        }
        const std::u16string new_value = after.GetString(column);
        if (new_value == old_value) {
            continue;
        }
        if (IsSecretColumn(column)) {
            changes.push_back(HistoryChange{column, {}, {}, true});
        } else {
            changes.push_back(HistoryChange{column, old_value, new_value, false});
        }
    }
    return changes;
}

void CHistoryRecorder::RecordInsert(std::u16string_view table, std::u16string_view key,
                                    const CRecord& written) {
    HistoryEntry entry;
    entry.table = table;
    entry.key = key;
    entry.action = HistoryEntry::Action::kInsert;
    for (const auto& [column, value] : written.Columns()) {
        if (IsSecretColumn(column)) {
            // With its value withheld, a secret column is listed only if it was given one; other
            // columns are listed even when empty.
            if (!value.empty()) {
                entry.changes.push_back(HistoryChange{column, {}, {}, true});
            }
        } else {
            entry.changes.push_back(HistoryChange{column, {}, value, false});
        }
    }
    Record(std::move(entry));
}

void CHistoryRecorder::RecordUpdate(std::u16string_view table, std::u16string_view key,
                                    const CRecord& before, const CRecord& written) {
    HistoryEntry entry;
    entry.table = table;
    entry.key = key;
    entry.action = HistoryEntry::Action::kUpdate;
    entry.changes = ChangedColumns(before, written);
    if (entry.changes.empty()) {
        return;
    }
    Record(std::move(entry));
}

// Keeps the row's last values as old values with empty new ones. Secret columns are listed even
// when empty, unlike on an insert.
void CHistoryRecorder::RecordDelete(std::u16string_view table, std::u16string_view key,
                                    const CRecord& before) {
    HistoryEntry entry;
    entry.table = table;
    entry.key = key;
    entry.action = HistoryEntry::Action::kDelete;
    for (const auto& [column, value] : before.Columns()) {
        if (IsSecretColumn(column)) {
            entry.changes.push_back(HistoryChange{column, {}, {}, true});
        } else {
            entry.changes.push_back(HistoryChange{column, value, {}, false});
        }
    }
    Record(std::move(entry));
}

void CHistoryRecorder::Record(HistoryEntry entry) {
    RecorderState& state = State();
    // The methods above build their entries without asking whether a session is active; this check
    // drops them.
    if (!state.active) {
        return;
    }
    CHistoryTime::Stamp(entry, std::time(nullptr));
    entry.operator_name = state.session.operator_name;
    entry.machine = state.session.machine;
    entry.server = state.session.server;
    entry.database = state.session.database;
    if (state.history == nullptr) {
        std::string error;
        state.history = OpenRecorded(state, error);
        if (state.history == nullptr) {
            ReportOnce(error);
            return;
        }
    }
    // Needs the store opened above, since pruning uses it directly.
    PruneIfDue(state);
    // An entry that fails to append is not kept for another try.
    if (!state.history->Append(entry)) {
        ReportOnce(state.history->Error());
        if (!state.shared) {
            // Opened again at the next change: the file may have been repaired meanwhile.
            state.history.reset();
        }
    }
}
