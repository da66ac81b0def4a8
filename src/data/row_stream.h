#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/db_login.h"
#include "data/link_protection.h"

class CRecord;

// The rows of one select, read on a thread of its own over a connection of its own, so that the
// interface thread can take them in batches while the rest is still arriving and never waits for
// the server. At most kQueueLimit rows wait to be taken: the reader pauses until they are, so a
// long result is never held twice.
//
// Cancel (or destruction) stops the reader at once, even in the middle of a statement: the link's
// socket is shut down, and the statement is not sent again. A reader still connecting is left to
// finish on its own thread; the program waits for such readers only when it ends.
class CRowStream {
  public:
    enum class State {
        kRunning,      // rows may still arrive
        kDone,         // every row arrived
        kUnreachable,  // no connection could be opened
        kFailed,       // the statement was refused, or the rows stopped with an error
        kBroken,       // the link broke (the server went away or dropped it) before the end
        kCancelled,
    };
    using MakeRecord = std::function<std::unique_ptr<CRecord>()>;
    using Batch = std::vector<std::unique_ptr<CRecord>>;

    static constexpr std::size_t kQueueLimit = 2048;

    // Starts reading at once. make_record gives an empty record of the table class for each row.
    // columns: the only columns the taker reads, which alone the waiting rows then hold (a long
    // list of wide rows need not hold what it does not show); empty: every column of the result.
    CRowStream(CDbLogin login, std::u16string statement, MakeRecord make_record,
               std::vector<std::u16string> columns = {});
    CRowStream(const CRowStream&) = delete;
    CRowStream& operator=(const CRowStream&) = delete;
    ~CRowStream();

    // Moves up to max waiting rows, in the statement's order, to the end of batch and returns the
    // state: a final state only once every row has been taken.
    State Take(Batch& batch, std::size_t max);
    // Gives taken records back for the reader to fill again (empties batch): a long result then
    // costs no allocation per row, and none of the records is freed on the taker's thread.
    void GiveBack(Batch& batch);
    // Waits until a row is waiting, the rows have ended, or the time has passed.
    void WaitForRows(int milliseconds);
    void Cancel();
    // How the reader's link is protected, once it has been opened.
    std::optional<CLinkProtection> LinkProtection() const;
    // The server's error number and text when it refused the statement (0 otherwise).
    std::pair<unsigned, std::string> Refusal() const;

    // Waits for every reader left running by a cancel (at program end).
    static void WaitForStoppedReaders();

  private:
    struct Shared;
    static void Read(const std::shared_ptr<Shared>& shared, const CDbLogin& login,
                     const std::u16string& statement, const MakeRecord& make_record,
                     const std::vector<std::u16string>& columns);

    std::shared_ptr<Shared> shared_;
    std::thread reader_;
};
