/*
 * Lets the user look up board members by name and e-mail and returns the one picked. Search turns
 * the two boxes into a select through CMemberSearchRecord and hands it to fill_, whose row
 * callback adds one line per CForumMemberRecord with the member's id as the line's item data.
 * accept then reads the result back from the selected line, so the id and name come from the list
 * and not from what is typed in the boxes at that moment.
 */
#include "forum/member_search_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/column_spec.h"
#include "data/string_table.h"
#include "forum/forum_records.h"
#include "shell/control_id.h"
#include "shell/list_fill.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/report_list.h"

namespace {

constexpr int kColumns = 185;
constexpr int kChooseMember = 186;

}  // namespace

CMemberSearchDlg::CMemberSearchDlg(QWidget* owner)
    : QDialog(owner),
      name_(new QLineEdit(this)),
      email_(new QLineEdit(this)),
      members_(new CReportList(this)),
      fill_(new CListFill(this)) {
    setWindowTitle(QStringLiteral("论坛用户查询"));
    SetControlId(name_, kNameId);
    SetControlId(email_, kEmailId);
    SetControlId(members_, kListId);
    members_->SetColumns(
        CReportList::ColumnsOf(CColumnSpec::ParsePlainColumns(CStringTable::Get(kColumns))));
    members_->setMinimumSize(460, 220);
    // A line shows the name and the e-mail and keeps the key: a board's many members wait for
    // their lines without the other columns of their rows.
    fill_->KeepOnlyColumns({u"id", u"name", u"email"});
    // Activating a line goes through the same accept as the OK button, so both ways of choosing
    // store the result alike.
    connect(members_, &CReportList::RowActivated, this, &CMemberSearchDlg::accept);

    auto* search = new QPushButton(QStringLiteral("查询"), this);
    SetControlId(search, kSearchId);
    connect(search, &QPushButton::clicked, this, &CMemberSearchDlg::Search);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("用户名"), this), 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Email"), this), 0, 2);
    fields->addWidget(email_, 0, 3);
    fields->addWidget(search, 0, 4);
    fields->addWidget(members_, 1, 0, 1, 5);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    // OK is the default button, which QDialog presses on Enter; keyPressEvent has to catch Enter
    // in the two text boxes first.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CMemberSearchDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void CMemberSearchDlg::Search() {
    // The query lives only for this call. The listing outlasts it, so the callbacks below capture
    // just the dialog and none of the locals.
    const CMemberSearchRecord query(ToU16(name_->text()), ToU16(email_->text()), true);
    // A board can have a great many members: they arrive while the dialog stays usable.
    fill_->StartListing(
        members_, this, query.SelectSql(), [] { return std::make_unique<CForumMemberRecord>(); },
        [this](const CRecord& row) {
            // The cast is valid because the factory passed above makes CForumMemberRecord rows;
            // change the two together. Only id, name and email may be read here, as the other
            // columns are dropped by KeepOnlyColumns.
            const auto& member = static_cast<const CForumMemberRecord&>(row);
            members_->Lines().AppendRow({ToQString(member.Name()), ToQString(member.Email())},
                                        member.Id());
        },
        [this] { emit SearchEnded(); });
}

bool CMemberSearchDlg::Searching() const {
    return fill_->Running();
}

void CMemberSearchDlg::accept() {
    const int row = members_->FirstSelectedRow();
    // A negative row means that no line is selected, which is also the case while the list is
    // empty.
    if (row < 0) {
        ShowMessage(this, kChooseMember, MessageButtons::kOk, MessageIcon::kNone);
        return;
    }
    member_id_ = static_cast<int>(members_->Lines().ItemData(row));
    // Column 0 is the name, as Search fills it; reordering the cells there would change the name
    // returned here.
    member_name_ = members_->Lines().Cell(row, 0);
    QDialog::accept();
}

void CMemberSearchDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // QLineEdit passes an Enter key on to its parent, so it arrives here. With the focus elsewhere
    // it falls through to QDialog and its default button.
    if (enter && (focusWidget() == name_ || focusWidget() == email_)) {
        event->accept();
        Search();
        return;
    }
    QDialog::keyPressEvent(event);
}
