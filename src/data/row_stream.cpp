#include "data/row_stream.h"

#include <mysql.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "data/busy_scope.h"
#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/reader_link.h"
#include "data/record.h"

// What the reader and its owner share. The socket is a duplicate of the link's: shutting it down
// stops the link whatever the reader is doing, and the duplicate stays ours until the reader ends,
// so its number can never name another file.
struct CRowStream::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::unique_ptr<CRecord>> rows;
    // Records given back, for the reader to fill again.
    std::vector<std::unique_ptr<CRecord>> spent;
    State state = State::kRunning;
    bool cancelled = false;
    bool finished = false;
    int socket = -1;
    std::optional<CLinkProtection> protection;
    // The server's refusal of the statement (0: none).
    unsigned refusal = 0;
    std::string refusal_text;
};

namespace {

// Readers whose owner went away before they ended; the program waits for them when it ends.
class StoppedReaders {
  public:
    ~StoppedReaders() { JoinAll(); }

    void Add(std::thread reader, std::function<bool()> finished) {
        const std::lock_guard lock(mutex_);
        // Readers that have ended by now are joined at once.
        for (auto it = readers_.begin(); it != readers_.end();) {
            if (it->finished()) {
                it->thread.join();
                it = readers_.erase(it);
            } else {
                ++it;
            }
        }
        readers_.push_back(Reader{std::move(reader), std::move(finished)});
    }

    void JoinAll() {
        std::vector<Reader> readers;
        {
            const std::lock_guard lock(mutex_);
            readers.swap(readers_);
        }
        for (Reader& reader : readers) {
            reader.thread.join();
        }
    }

  private:
    struct Reader {
        std::thread thread;
        std::function<bool()> finished;
    };
    std::mutex mutex_;
    std::vector<Reader> readers_;
};

StoppedReaders& Stopped() {
    static StoppedReaders readers;
    return readers;
}

}  // namespace

CRowStream::CRowStream(CDbLogin login, std::u16string statement, MakeRecord make_record,
                       std::vector<std::u16string> columns)
    : shared_(std::make_shared<Shared>()) {
    // Stopping the reader shuts its link down; a statement must then fail, not start again.
    login = CReaderLink::ForReader(std::move(login));
    // Make sure the client library is set up before a second thread uses it.
    mysql_library_init(0, nullptr, nullptr);
    reader_ =
        std::thread([shared = shared_, login = std::move(login), statement = std::move(statement),
                     make_record = std::move(make_record), columns = std::move(columns)] {
            Read(shared, login, statement, make_record, columns);
        });
}

CRowStream::~CRowStream() {
    Cancel();
    const std::shared_ptr<Shared> shared = shared_;
    Stopped().Add(std::move(reader_), [shared] {
        const std::lock_guard lock(shared->mutex);
        return shared->finished;
    });
}

void CRowStream::Cancel() {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->finished) {
        return;
    }
    shared_->cancelled = true;
    shared_->rows.clear();
    if (shared_->socket >= 0) {
        ::shutdown(shared_->socket, SHUT_RDWR);
    }
    shared_->changed.notify_all();
}

CRowStream::State CRowStream::Take(Batch& batch, std::size_t max) {
    const std::lock_guard lock(shared_->mutex);
    std::size_t taken = 0;
    while (taken < max && !shared_->rows.empty()) {
        batch.push_back(std::move(shared_->rows.front()));
        shared_->rows.pop_front();
        ++taken;
    }
    if (taken > 0) {
        // The reader may be waiting for room.
        shared_->changed.notify_all();
    }
    if (shared_->cancelled) {
        return State::kCancelled;
    }
    return shared_->rows.empty() && shared_->finished ? shared_->state : State::kRunning;
}

void CRowStream::GiveBack(Batch& batch) {
    {
        const std::lock_guard lock(shared_->mutex);
        if (!shared_->finished && !shared_->cancelled) {
            for (std::unique_ptr<CRecord>& record : batch) {
                shared_->spent.push_back(std::move(record));
            }
        }
    }
    // Records the reader no longer wants go here.
    batch.clear();
}

void CRowStream::WaitForRows(int milliseconds) {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] {
        return !shared_->rows.empty() || shared_->finished || shared_->cancelled;
    });
}

std::optional<CLinkProtection> CRowStream::LinkProtection() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->protection;
}

std::pair<unsigned, std::string> CRowStream::Refusal() const {
    const std::lock_guard lock(shared_->mutex);
    return {shared_->refusal, shared_->refusal_text};
}

void CRowStream::WaitForStoppedReaders() {
    Stopped().JoinAll();
}

void CRowStream::Read(const std::shared_ptr<Shared>& shared, const CDbLogin& login,
                      const std::u16string& statement, const MakeRecord& make_record,
                      const std::vector<std::u16string>& columns) {
    mysql_thread_init();
    CBusyScope::IgnoreThisThread();
    State outcome = State::kFailed;
    // Watches the link: its protection is told, and a cancel shuts its socket down. False when
    // the reader was cancelled meanwhile.
    const auto watch = [&shared](const CDbConnection& connection) {
        const std::lock_guard lock(shared->mutex);
        if (shared->socket >= 0) {
            ::close(shared->socket);
            shared->socket = -1;
        }
        if (shared->cancelled) {
            return false;
        }
        shared->protection = connection.Protection();
        const int socket = connection.Socket();
        shared->socket = socket >= 0 ? ::dup(socket) : -1;
        return true;
    };
    // The link kept from the last list, else a new one.
    std::unique_ptr<CDbConnection> connection = CReaderLink::Take(login);
    bool kept = connection != nullptr;
    if (!kept) {
        connection = login.Open();
    }
    bool go_on = connection->IsConnected();
    if (!go_on) {
        outcome = State::kUnreachable;
    } else {
        go_on = watch(*connection);
    }
    if (go_on) {
        CDbResult result = connection->Query(statement);
        const auto cancelled = [&shared] {
            const std::lock_guard lock(shared->mutex);
            return shared->cancelled;
        };
        if (!result && kept && !connection->IsConnected() && !connection->TimedOut() &&
            !cancelled()) {
            // The kept link was lost while it waited (the server's idle time-out, a restart):
            // nothing was read on it, so the select goes once more on a new link. Not when the
            // server let the whole read time-out pass: it is there but stalled, and a new link's
            // handshake and select would only wait for it again.
            kept = false;
            connection = login.Open();
            if (!connection->IsConnected()) {
                outcome = State::kUnreachable;
                go_on = false;
            } else if (watch(*connection)) {
                result = connection->Query(statement);
            }
        }
        bool ended = go_on && static_cast<bool>(result);
        if (go_on && !result && connection->IsConnected()) {
            const std::lock_guard lock(shared->mutex);
            shared->refusal = connection->LastError();
            shared->refusal_text = connection->LastErrorText();
        }
        std::unique_ptr<CRecord> row;
        // With chosen columns each row is read into one working record, and only those columns
        // go on.
        const std::unique_ptr<CRecord> working = columns.empty() ? nullptr : make_record();
        while (ended) {
            if (row == nullptr) {
                row = make_record();
            }
            if (!result.FillNext(working != nullptr ? *working : *row)) {
                break;
            }
            for (const std::u16string& column : columns) {
                row->SetString(column, working->GetString(column));
            }
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(
                lock, [&shared] { return shared->cancelled || shared->rows.size() < kQueueLimit; });
            if (shared->cancelled) {
                ended = false;
                break;
            }
            shared->rows.push_back(std::move(row));
            // A record given back is filled next, overwriting every column of the result.
            if (!shared->spent.empty()) {
                row = std::move(shared->spent.back());
                shared->spent.pop_back();
            }
            shared->changed.notify_all();
        }
        const unsigned error = result.Error();
        if (ended && error == 0) {
            outcome = State::kDone;
        }
        // The result goes before its link; on a link shut down this reads nothing more.
        result.Release();
        if (error != 0) {
            connection->NoteFailure(error);
        }
        if (go_on && outcome != State::kDone && !connection->IsConnected()) {
            outcome = State::kBroken;
        }
    }
    bool keep = false;
    {
        const std::lock_guard lock(shared->mutex);
        if (shared->socket >= 0) {
            ::close(shared->socket);
            shared->socket = -1;
        }
        // Once the socket is closed here a cancel can no longer reach the link.
        keep = outcome == State::kDone && !shared->cancelled;
    }
    // A link whose rows ended cleanly waits for the next list.
    if (keep) {
        CReaderLink::GiveBack(std::move(connection));
    }
    connection.reset();
    {
        const std::lock_guard lock(shared->mutex);
        shared->state = shared->cancelled ? State::kCancelled : outcome;
        shared->finished = true;
        // Records given back are freed here, on this thread.
        shared->spent.clear();
        shared->changed.notify_all();
    }
    mysql_thread_end();
}
