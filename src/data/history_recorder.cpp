#include "data/history_recorder.h"

#include <ctime>
#include <memory>
#include <utility>

#include "data/change_history.h"
#include "data/record.h"
#include "data/utf.h"

namespace {

struct RecorderState {
    bool active = false;
    CHistoryRecorder::Session session;
    std::filesystem::path file;
    std::unique_ptr<CChangeHistory> history;
    bool reported = false;
    std::function<void(const std::string&)> reporter;
};

RecorderState& State() {
    static RecorderState state;
    return state;
}

std::u16string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return FromNarrow(std::string_view(text, length));
}

void ReportOnce(const std::string& reason) {
    RecorderState& state = State();
    if (state.reported) {
        return;
    }
    state.reported = true;
    if (state.reporter) {
        state.reporter(reason);
    }
}

}  // namespace

void CHistoryRecorder::Start(Session session, std::filesystem::path file) {
    RecorderState& state = State();
    state.active = true;
    state.session = std::move(session);
    state.file = std::move(file);
    state.history.reset();
    state.reported = false;
}

void CHistoryRecorder::Stop() {
    RecorderState& state = State();
    state.active = false;
    state.history.reset();
}

bool CHistoryRecorder::Active() {
    return State().active;
}

const CHistoryRecorder::Session& CHistoryRecorder::CurrentSession() {
    return State().session;
}

const std::filesystem::path& CHistoryRecorder::File() {
    return State().file;
}

void CHistoryRecorder::SetFailureReporter(std::function<void(const std::string&)> reporter) {
    State().reporter = std::move(reporter);
}

bool CHistoryRecorder::IsSecretColumn(std::u16string_view column) {
    std::u16string lower(column);
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return lower.find(u"pass") != std::u16string::npos;
}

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
    if (!state.active) {
        return;
    }
    entry.time = LocalTimeNow();
    entry.operator_name = state.session.operator_name;
    entry.server = state.session.server;
    entry.database = state.session.database;
    if (state.history == nullptr) {
        auto history = std::make_unique<CChangeHistory>();
        if (!history->Open(state.file)) {
            ReportOnce(history->Error());
            return;
        }
        state.history = std::move(history);
    }
    if (!state.history->Append(entry)) {
        ReportOnce(state.history->Error());
        // Opened again at the next change: the file may have been repaired meanwhile.
        state.history.reset();
    }
}
