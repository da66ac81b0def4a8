#include "shell/list_fill.h"

#include <utility>

#include "data/db_session.h"
#include "data/denied_table.h"
#include "data/record.h"
#include "data/statement_waiter.h"
#include "shell/busy_line.h"
#include "shell/interface_waiter.h"
#include "shell/link_words.h"
#include "shell/list_model.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/report_list.h"

namespace {

// Rows taken from the reader at a time, between looks at the clock.
constexpr std::size_t kBatchRows = 200;

constexpr int kServerUnreachableString = 300;
constexpr int kListReadFailedString = 301;
constexpr int kReadingString = 3101;
constexpr int kElapsedString = 4304;
constexpr int kListCancelledString = 4308;
constexpr int kNoRightString = 5702;

}  // namespace

CListFill::CListFill(QObject* parent) : QObject(parent) {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &CListFill::Turn);
}

CListFill::~CListFill() {
    Stop();
}

void CListFill::Start(std::u16string statement, CRowStream::MakeRecord make_record,
                      EachRow each_row, Ended ended, Progress progress) {
    Stop();
    denied_table_.reset();
    each_row_ = std::move(each_row);
    ended_ = std::move(ended);
    progress_ = std::move(progress);
    rows_ = 0;
    stream_ = std::make_unique<CRowStream>(CDbSession::Login(), std::move(statement),
                                           std::move(make_record), columns_);
    since_start_.start();
    ShowProgress();
    timer_.start(kPollMs);
}

void CListFill::BatchInto(CReportList* list) {
    list_ = list;
    lines_ = list != nullptr ? &list->Lines() : nullptr;
}

void CListFill::ShowProgress() {
    if (list_ != nullptr) {
        list_->SetNotice(
            ResourceText(kReadingString).replace(QStringLiteral("%d"), QString::number(rows_)));
    }
}

void CListFill::StartListing(CReportList* list, QWidget* owner, std::u16string statement,
                             CRowStream::MakeRecord make_record, EachRow each_row,
                             std::function<void()> after) {
    Stop();
    list->Lines().Clear();
    BatchInto(list);
    Start(std::move(statement), std::move(make_record), std::move(each_row),
          [this, list, owner, after = std::move(after)](CRowStream::State state) {
              if (state != CRowStream::State::kDone) {
                  list->Lines().Clear();
                  TellFailure(list, owner, state != CRowStream::State::kUnreachable, denied_table_);
              } else {
                  list->ApplySort();
              }
              list->FitColumns();
              if (after) {
                  after();
              }
          });
}

void CListFill::TellFailure(CReportList* list, QWidget* owner, bool reachable,
                            const std::optional<std::u16string>& denied_table) {
    if (reachable && denied_table) {
        // No fault of the link: the operator's account may not read the table.
        const QString text = WithValues(ResourceText(kNoRightString), {ToQString(*denied_table)});
        list->SetNotice(text);
        ShowMessage(owner, text, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    // A fill the operator cancelled: the message says so (ShowMessage), and so does the list.
    const int reason = CStatementWaiter::CancelNoticePending() ? kListCancelledString
                       : reachable                             ? kListReadFailedString
                                                               : kServerUnreachableString;
    // The list keeps saying it after the message is gone, until it is read again.
    list->SetNotice(ResourceText(reason));
    const QString message =
        reason == kListCancelledString ? ResourceText(reason) : WithSshNote(ResourceText(reason));
    ShowMessage(owner, message, MessageButtons::kOk, MessageIcon::kWarning);
}

void CListFill::ShowWait() {
    auto* window = qobject_cast<QWidget*>(parent());
    if (window == nullptr || !window->isVisible()) {
        return;
    }
    const QString text =
        WithValues(ResourceText(kElapsedString),
                   {CInterfaceWaiter::WaitText(CStatementWaiter::Kind::kRead, {}),
                    QString::number(static_cast<double>(since_start_.elapsed()) / 1000, 'f', 1)});
    if (wait_line_ == nullptr) {
        wait_line_ = new CBusyLine(window, [this] { CancelByOperator(); });
        wait_line_->SetText(text);
        wait_line_->FitToWindow();
        wait_line_->show();
    } else {
        wait_line_->SetText(text);
    }
}

void CListFill::HideWait() {
    if (wait_line_ != nullptr) {
        // It may be the line whose button is being handled.
        wait_line_->hide();
        wait_line_->deleteLater();
        wait_line_ = nullptr;
    }
}

void CListFill::CancelByOperator() {
    if (stream_ == nullptr) {
        return;
    }
    Ended ended = std::move(ended_);
    Stop();
    CStatementWaiter::NoteCancel();
    if (ended) {
        ended(CRowStream::State::kCancelled);
    }
}

void CListFill::Stop() {
    timer_.stop();
    HideWait();
    if (stream_ != nullptr && list_ != nullptr) {
        list_->SetNotice(QString());
    }
    stream_.reset();
    each_row_ = nullptr;
    ended_ = nullptr;
    progress_ = nullptr;
}

void CListFill::Turn() {
    // The event loop also turns while a statement waits; what a fill's end sets off (the session's
    // link, messages, the next statements) waits for it to end.
    if (stream_ == nullptr || CStatementWaiter::Busy()) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const int before = rows_;
    CRowStream::State state = CRowStream::State::kRunning;
    CRowStream::Batch batch;
    if (lines_ != nullptr) {
        lines_->BeginAppend();
    }
    std::size_t taken = 0;
    do {
        stream_->GiveBack(batch);
        state = stream_->Take(batch, kBatchRows);
        taken = batch.size();
        for (const std::unique_ptr<CRecord>& row : batch) {
            each_row_(*row);
            ++rows_;
        }
    } while (taken > 0 && state == CRowStream::State::kRunning && clock.elapsed() < kSliceMs);
    stream_->GiveBack(batch);
    if (lines_ != nullptr) {
        lines_->EndAppend();
    }
    // While rows pour in the next turn follows the events that came meanwhile; a reader with
    // little or nothing to give is looked at again after a pause.
    timer_.setInterval(rows_ - before >= static_cast<int>(kBatchRows) ? 0 : kPollMs);
    if (rows_ != before) {
        ShowProgress();
        if (progress_) {
            progress_(rows_);
        }
    }
    if (stream_ != nullptr && state == CRowStream::State::kRunning) {
        if (rows_ == 0 && since_start_.elapsed() >= CInterfaceWaiter::kShowAfterMs) {
            ShowWait();
        } else {
            HideWait();
        }
    }
    if (stream_ == nullptr || state == CRowStream::State::kRunning) {
        return;
    }
    // The callbacks may start another fill: this one is over before they are told.
    Ended ended = std::move(ended_);
    const std::optional<CLinkProtection> protection = stream_->LinkProtection();
    const auto [refusal, refusal_text] = stream_->Refusal();
    denied_table_ = ::DeniedTable(refusal, refusal_text);
    Stop();
    if (state == CRowStream::State::kCancelled) {
        return;
    }
    // What the reader found of the server is news for the session's own link too.
    CDbSession::NoteReader(
        state != CRowStream::State::kUnreachable && state != CRowStream::State::kBroken,
        protection);
    if (ended) {
        ended(state);
    }
}
