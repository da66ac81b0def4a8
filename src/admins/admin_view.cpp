/*
 * Shows the administrators in a list with buttons to add, edit, delete, search and reset a
 * password. Rows are streamed from the users table straight into list lines. When administrators
 * have their own database accounts, saving or deleting a row is followed by the matching account
 * step on the current connection, and its outcome goes through one reporting method. The row is
 * written first, so an account step that fails leaves the row as saved.
 */
#include "admins/admin_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "admins/admin_accounts.h"
#include "admins/admin_dlg.h"
#include "admins/admin_records.h"
#include "admins/password_dlg.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/qt_text.h"

namespace {

// String-resource numbers. The texts 5700 and 5701 each take one value, the connection's last
// error text.
constexpr int kTitle = 164;
constexpr int kColumns = 132;
constexpr int kDeleteQuestion = 138;
constexpr int kNoAccountRight = 5700;
constexpr int kAccountNotFollowed = 5701;

// The operator was told once that his account may not change accounts.
bool g_told_no_account_right = false;

// Reads the setting anew on each call; when it is absent, an empty list of names is passed.
CAdminAccounts::Holder HolderOf(const CRecord& row) {
    return CAdminAccounts::HolderOf(row, CSettings().ReadText("PrivilegedOperators").value_or(u""));
}

}  // namespace

CAdminView::CAdminView(QWidget* parent) : CManageView(parent) {}

void CAdminView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kColumns;
    delete_question_string_ = kDeleteQuestion;

    constexpr int kWidth = 440;
    constexpr int kHeight = 240;
    constexpr int kSearchRow = 18;
    BuildStandardForm(kListId, kWidth, kHeight, kSearchRow,
                      {{1005, QStringLiteral("增加")},
                       {1006, QStringLiteral("编辑")},
                       {1007, QStringLiteral("删除")},
                       {kPasswordId, QStringLiteral("修改口令")}});
    list_->SetMultiSelect(true);

    Place(new QLabel(QStringLiteral("姓名：")), 0, QRect(7, 9, 24, 10), Anchor::kFixed);
    search_text_ = new QLineEdit;
    Place(search_text_, kSearchTextId, QRect(33, 7, 100, 13), Anchor::kFixed);
    QPushButton* search =
        AddButton(kSearchId, QStringLiteral("搜索"), QRect(137, 7, 40, 13), Anchor::kFixed);
    connect(search, &QPushButton::clicked, this, &CAdminView::Search);
    // BuildStandardForm creates this button from the list above, so the lookup by id has to come
    // after that call.
    connect(FindControl<QPushButton>(this, kPasswordId), &QPushButton::clicked, this,
            &CAdminView::ResetPassword);
}

// A record built without an id has id 0, for which SelectSql returns every administrator.
bool CAdminView::LoadRows() {
    // Each row becomes its line as it arrives; no list of records is kept.
    return StreamRows<CUserRecord>(CUserRecord().SelectSql(),
                                   [this](const CUserRecord& user) { InsertRow(user); });
}

// The name must stay in cell 0, because Search compares that cell. A sex other than "F", an empty
// one included, is shown as 男.
QStringList CAdminView::RowCells(const CRecord& record) const {
    return {ToQString(record.GetString(u"name")), ToQString(record.GetString(u"regtime")),
            record.GetString(u"sex") == u"F" ? QStringLiteral("女") : QStringLiteral("男"),
            ToQString(record.GetString(u"email")), ToQString(record.GetString(u"member_name"))};
}

// Only the key is set; the other columns stay unread until the record is loaded.
std::unique_ptr<CRecord> CAdminView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CUserRecord>(static_cast<int>(id));
}

bool CAdminView::RunEditor(std::int64_t& id) {
    CAdminDlg dialog(static_cast<int>(id), this);
    // Taken before the editor runs: id is passed on by reference, and afterwards it has to name
    // the saved row for FollowAccount.
    const bool is_new = id == 0;
    if (!RunSavingEditor(dialog, id)) {
        return false;
    }
    if (CAdminAccounts::PerOperator(CSettings())) {
        FollowAccount(is_new ? nullptr : &dialog.RowAsOpened(), id);
    }
    return true;
}

// Reads the saved row back, so the account follows what the table now holds and not what the
// dialog showed. A new row has its account created with the stored password; an edited one passes
// its old and new holder but no password, since UpdateSql leaves that column alone.
void CAdminView::FollowAccount(const CRecord* before, std::int64_t id) {
    CDbConnection& db = CDbSession::Current();
    CUserRecord after(static_cast<int>(id));
    // A missing row and a failed read both end here: without the row there is no holder to build.
    if (db.FindRecord(after) != CDbConnection::Lookup::kFound) {
        TellAccountOutcome(CAdminAccounts::Outcome::kFailed);
        return;
    }
    const std::u16string prefix = CAdminAccounts::Prefix(CSettings());
    const CAdminAccounts::Outcome outcome =
        before == nullptr ? CAdminAccounts::Create(db, prefix, HolderOf(after), after.Password())
                          : CAdminAccounts::Change(db, prefix, HolderOf(*before), HolderOf(after));
    TellAccountOutcome(outcome);
}

// Works from the key and name handed in and does not read the row.
void CAdminView::RowDeleted(std::int64_t key, const QString& name) {
    if (!CAdminAccounts::PerOperator(CSettings())) {
        return;
    }
    TellAccountOutcome(CAdminAccounts::Drop(CDbSession::Current(),
                                            CAdminAccounts::Prefix(CSettings()), key, ToU16(name)));
}

// Call it right after the account step: the reason shown is the connection's last error, which a
// further statement could replace.
void CAdminView::TellAccountOutcome(CAdminAccounts::Outcome outcome) {
    const CDbConnection& db = CDbSession::Current();
    const QString reason = QString::fromStdString(db.LastErrorText());
    switch (outcome) {
        case CAdminAccounts::Outcome::kDone:
            return;
        case CAdminAccounts::Outcome::kNoGrantRight:
            // The flag lasts as long as the program, so reopening the view does not repeat the
            // warning. Other failures are reported each time.
            if (!g_told_no_account_right) {
                g_told_no_account_right = true;
                ShowMessage(this, WithValues(ResourceText(kNoAccountRight), {reason}),
                            MessageButtons::kOk, MessageIcon::kWarning);
            }
            return;
        case CAdminAccounts::Outcome::kFailed:
            ShowMessage(this, WithValues(ResourceText(kAccountNotFollowed), {reason}),
                        MessageButtons::kOk, MessageIcon::kWarning);
            return;
    }
}

// Two passes let a full match win over an earlier partial one: with the lines "Anna" and "AN", the
// text "an" selects the second. An empty text begins every name, so it selects the first line
// unless some name is itself empty.
void CAdminView::Search() {
    const QString wanted = search_text_->text();
    const CListModel& lines = list_->Lines();
    int found = -1;
    for (int row = 0; row < lines.rowCount() && found < 0; ++row) {
        if (lines.Cell(row, 0).compare(wanted, Qt::CaseInsensitive) == 0) {
            found = row;
        }
    }
    // Skipped when the first pass found a line, as found is then no longer negative.
    for (int row = 0; row < lines.rowCount() && found < 0; ++row) {
        if (lines.Cell(row, 0).startsWith(wanted, Qt::CaseInsensitive)) {
            found = row;
        }
    }
    if (found >= 0) {
        list_->SelectRow(found, true);
    }
}

void CAdminView::ResetPassword() {
    const Selection selected = SelectedRow();
    if (!selected.found) {
        return;
    }
    // Passing true opens the dialog in reset mode. The list is not reloaded afterwards, because no
    // cell shows the password.
    CPasswordDlg dialog(static_cast<int>(selected.id), true, this);
    CModalRunner::Run(dialog);
}
