/*
 * Lists the board topics opened within a range of days and returns the one picked. Search takes
 * whole-day bounds from the two pickers, builds the select with CTopicDateSearchRecord and lets
 * fill_ bring in the rows, each becoming a line that carries the topic's tid as item data. accept
 * takes the tid and title from the selected line, so changing the pickers after a search does not
 * affect the result.
 */
#include "forum/topic_search_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/column_spec.h"
#include "data/string_table.h"
#include "forum/forum_records.h"
#include "forum/unix_date_edit.h"
#include "forum/unix_time.h"
#include "shell/control_id.h"
#include "shell/list_fill.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/report_list.h"

namespace {

constexpr int kColumns = 195;
constexpr int kChooseTopic = 196;
constexpr qint64 kWeek = 604800;

}  // namespace

CTopicSearchDlg::CTopicSearchDlg(QWidget* owner)
    : QDialog(owner),
      from_(new CUnixDateEdit(this)),
      to_(new CUnixDateEdit(this)),
      topics_(new CReportList(this)),
      fill_(new CListFill(this)) {
    setWindowTitle(QStringLiteral("论坛贴查询"));
    SetControlId(from_, kFromId);
    SetControlId(to_, kToId);
    SetControlId(topics_, kListId);
    topics_->SetColumns(
        CReportList::ColumnsOf(CColumnSpec::ParsePlainColumns(CStringTable::Get(kColumns))));
    topics_->setMinimumSize(540, 220);
    // Activating a line chooses it just as the OK button does.
    connect(topics_, &CReportList::RowActivated, this, &CTopicSearchDlg::accept);

    // The range starts on the day of a week ago and ends with today.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The time of day set here plays no part in the search, which asks the pickers for the edges
    // of their days. Opened at 15:00 UTC on the 10th, the dialog therefore searches from 00:00:00
    // on the 3rd to 23:59:59 on the 10th.
    from_->SetUnixTime(now - kWeek);
    to_->SetUnixTime(now);

    auto* search = new QPushButton(QStringLiteral("查询"), this);
    SetControlId(search, kSearchId);
    connect(search, &QPushButton::clicked, this, &CTopicSearchDlg::Search);

    auto* range = new QHBoxLayout;
    range->addWidget(from_);
    range->addWidget(new QLabel(QStringLiteral("-"), this));
    range->addWidget(to_);
    range->addWidget(search);
    range->addStretch();

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CTopicSearchDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(topics_);
    layout->addLayout(buttons);
}

void CTopicSearchDlg::Search() {
    // The pickers offer only days within the 32-bit unix times the search record holds.
    const CTopicDateSearchRecord query(static_cast<int>(from_->FirstSecondOfDay()),
                                       static_cast<int>(to_->LastSecondOfDay()));
    // The statement text is built before the listing starts, and the callbacks use only the
    // dialog, so the query may go out of scope while lines are still arriving.
    fill_->StartListing(
        topics_, this, query.SelectSql(), [] { return std::make_unique<CForumTopicRecord>(); },
        [this](const CRecord& row) {
            // The factory above makes the rows, so its type and this cast must stay the same.
            const auto& topic = static_cast<const CForumTopicRecord&>(row);
            // The title must stay in the first cell, since accept reads it from there. The date is
            // shown in UTC, matching the UTC days of the pickers.
            topics_->Lines().AppendRow({ToQString(topic.Title()), ToQString(topic.StarterName()),
                                        ToQString(FormatUnixDateTime(topic.StartDate()))},
                                       topic.Tid());
        },
        [this] { emit SearchEnded(); });
}

bool CTopicSearchDlg::Searching() const {
    return fill_->Running();
}

void CTopicSearchDlg::accept() {
    const int row = topics_->FirstSelectedRow();
    // Without a selected line the dialog stays open and the stored tid and title keep their
    // values.
    if (row < 0) {
        ShowMessage(this, kChooseTopic, MessageButtons::kOk, MessageIcon::kNone);
        return;
    }
    // The item data is the tid that Search gave the line; it goes back to int, the type Tid
    // returns.
    tid_ = static_cast<int>(topics_->Lines().ItemData(row));
    title_ = topics_->Lines().Cell(row, 0);
    QDialog::accept();
}
