#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/row_stream.h"

class CBusyLine;
class CListModel;
class CRecord;
class CReportList;
class QWidget;

// Fills a list from the rows of a select as they arrive. The rows are read by a CRowStream on a
// thread of its own; every few milliseconds the rows that have arrived are handed to the line
// filler here, on the interface thread, for at most kSliceMs at a time, so the window keeps
// answering however long the list is. Starting again or stopping drops the rows still to come.
//
// While no row has come after CInterfaceWaiter::kShowAfterMs, the busy line of the waits shows
// over the window the fill belongs to (its parent), with 取消 (and Esc in that window): the
// operator can give up a server that does not answer instead of waiting out its time-out.
class CListFill : public QObject {
    Q_OBJECT
  public:
    // The longest the interface thread spends on lines in one turn, and the pause before looking
    // again at a reader that had nothing waiting (with rows waiting the next turn follows the
    // events that came meanwhile).
    static constexpr int kSliceMs = 25;
    static constexpr int kPollMs = 5;

    using EachRow = std::function<void(const CRecord&)>;
    // Told once the rows have ended: kDone, or why they stopped; kCancelled when the operator
    // cancelled the fill on its busy line, which is then told as a cancelled action is (a stopped
    // fill tells nothing).
    using Ended = std::function<void(CRowStream::State)>;
    // Told after each turn that added lines, with the number of rows handed over so far.
    using Progress = std::function<void(int rows)>;

    explicit CListFill(QObject* parent = nullptr);
    ~CListFill() override;

    // Starts reading the statement with the session's login; a fill under way is stopped first.
    void Start(std::u16string statement, CRowStream::MakeRecord make_record, EachRow each_row,
               Ended ended, Progress progress = {});
    // Start for a whole list: empties it and has its lines join it a turn at a time. At the end
    // a failed fill empties the list again and tells why (TellFailure); then the sort in force
    // and the column widths are applied, and after is told.
    void StartListing(CReportList* list, QWidget* owner, std::u16string statement,
                      CRowStream::MakeRecord make_record, EachRow each_row,
                      std::function<void()> after = {});
    void Stop();
    bool Running() const { return stream_ != nullptr; }
    // The only columns the line filler reads, for the fills started from now on: the rows that
    // wait for it hold no others. Empty (the default): every column.
    void KeepOnlyColumns(std::vector<std::u16string> columns) { columns_ = std::move(columns); }
    // The list that the line filler appends to: each turn's lines then join it at once, and
    // while the fill runs the list says that it is being read and how many lines are in.
    void BatchInto(CReportList* list);

    // Tells the operator why a list is not there, in the list and in a message owned by owner:
    // the server could not be reached, or the rows stopped before their end (a list that looks
    // complete must never be a cut-off one).
    // denied_table: the table the server refused to read for lack of a right, if it did.
    // The table the server refused the last fill's select on for lack of a right, if it did.
    const std::optional<std::u16string>& DeniedTable() const { return denied_table_; }
    static void TellFailure(CReportList* list, QWidget* owner, bool reachable,
                            const std::optional<std::u16string>& denied_table = std::nullopt);

  private:
    void Turn();

    void ShowProgress();
    // The busy line while the first rows are awaited, and none once they come.
    void ShowWait();
    void HideWait();
    void CancelByOperator();

    QTimer timer_;
    QPointer<CReportList> list_;
    CListModel* lines_ = nullptr;
    std::unique_ptr<CRowStream> stream_;
    EachRow each_row_;
    Ended ended_;
    std::optional<std::u16string> denied_table_;
    Progress progress_;
    int rows_ = 0;
    std::vector<std::u16string> columns_;
    QElapsedTimer since_start_;
    QPointer<CBusyLine> wait_line_;
};
