/*
 * Asks for a new password and stores it, either as a user's own change with the old password or as
 * a reset without it. The constructor lays out the fields and limits them to the column's length;
 * accept checks the input, has Change do the writing and turns its result into a message. Change
 * picks between updating only the users row and updating the row together with the database
 * account. The dialog closes only when the row holds the new password; after other results it
 * stays open for another try.
 */
#include "admins/password_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "admins/admin_accounts.h"
#include "admins/admin_records.h"
#include "data/column_lengths.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "shell/control_id.h"
#include "shell/length_validator.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"

// The reset flag decides the layout here and later, in Change, whether the old password is
// checked.
CPasswordDlg::CPasswordDlg(int id, bool reset, QWidget* parent)
    : QDialog(parent),
      id_(id),
      reset_(reset),
      old_(new QLineEdit(this)),
      new_(new QLineEdit(this)),
      confirm_(new QLineEdit(this)),
      count_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("修改口令"));
    SetControlId(old_, kOldId);
    SetControlId(new_, kNewId);
    SetControlId(confirm_, kConfirmId);
    SetControlId(count_, kCountId);
    // The new password stops where its column does, and the count shows how far it is.
    max_characters_ = CColumnLengths::Load(CDbSession::Current(), u"users").Of(u"password");
    // Without a known length no limit is set, and a text that is too long is left for the server
    // to refuse. The confirmation gets the same limit, so it can always repeat the new password.
    if (max_characters_ > 0) {
        new_->setValidator(new CLengthValidator(max_characters_, new_));
        confirm_->setValidator(new CLengthValidator(max_characters_, confirm_));
    }
    connect(new_, &QLineEdit::textChanged, this, &CPasswordDlg::ShowCount);
    auto* grid = new QGridLayout;
    const std::pair<const char16_t*, QLineEdit*> rows[] = {
        {u"旧口令：", old_}, {u"新口令：", new_}, {u"确认新口令：", confirm_}};
    // Counts only the rows really placed. In a reset the new password is in row 0, its count in 1
    // and the confirmation in 2; otherwise the old password takes row 0 and the others move down
    // by one.
    int row = 0;
    for (const auto& [label, field] : rows) {
        field->setEchoMode(QLineEdit::Password);
        // The hidden field still exists and accept reads it; its text is then empty, which does no
        // harm because a reset skips the old-password check.
        if (reset && field == old_) {
            // Resetting hides the old-password row; the rows below move up.
            field->hide();
            continue;
        }
        grid->addWidget(new QLabel(ToQString(label), this), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        if (field == new_) {
            grid->addWidget(count_, row, 1);
            ++row;
        }
    }
    // Fills the label for the empty field, since textChanged comes only with the first edit. It
    // needs max_characters_, set above.
    ShowCount();
    grid->setColumnMinimumWidth(1, 180);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    // The grid and the button column were made without a parent; adding them here hands them to
    // the dialog's layout.
    layout->addLayout(grid);
    layout->addLayout(buttons);
    (reset ? new_ : old_)->setFocus();
}

void CPasswordDlg::accept() {
    // A row with an empty password never logs in: storing one would lock the administrator out.
    if (new_->text().isEmpty()) {
        ShowMessage(this, kEmptyPasswordString, MessageButtons::kOk, MessageIcon::kWarning);
        new_->setFocus();
        return;
    }
    // Compared exactly, so letter case and blanks count, as they do at login.
    if (new_->text() != confirm_->text()) {
        ShowMessage(this, 140, MessageButtons::kOk, MessageIcon::kNone);
        return;
    }
    // The id and the old password are all that PasswordSql takes from the record, so the row need
    // not be loaded first.
    CUserRecord record(id_);
    record.SetString(u"password", ToU16(old_->text()));
    switch (Change(record)) {
        case PasswordChange::kChanged:
            break;
        // The row already holds the new password, so the dialog closes despite the warning: a
        // second try would check the old password against a row that has changed.
        case PasswordChange::kAccountNotChanged:
            ShowMessage(this, kAccountNotChangedString, MessageButtons::kOk, MessageIcon::kWarning);
            QDialog::accept();
            return;
        case PasswordChange::kOldPasswordWrong:
            ShowMessage(this, kOldWrongString, MessageButtons::kOk, MessageIcon::kWarning);
            old_->setFocus();
            old_->selectAll();
            return;
        case PasswordChange::kNoSuchAdministrator:
            ShowMessage(this, kNoSuchAdministratorString, MessageButtons::kOk,
                        MessageIcon::kWarning);
            return;
        case PasswordChange::kTooLong: {
            // Asked again for the message, because max_characters_ dates from the opening of the
            // dialog and may be 0 if the length was not known then.
            const int most = CColumnLengths::Load(CDbSession::Current(), u"users").Of(u"password");
            ShowMessage(this, WithValues(ResourceText(kTooLongString), {QString::number(most)}),
                        MessageButtons::kOk, MessageIcon::kWarning);
            new_->setFocus();
            return;
        }
        case PasswordChange::kFailed:
            ShowMessage(this, kFailedString, MessageButtons::kOk, MessageIcon::kWarning);
            return;
        case PasswordChange::kLinkDown:
            ShowMessage(this, kLinkDownString, MessageButtons::kOk, MessageIcon::kWarning);
            return;
        // The change may or may not have reached the row, so the message claims neither.
        case PasswordChange::kUnknown:
            ShowMessage(this, kUnknownString, MessageButtons::kOk, MessageIcon::kWarning);
            return;
    }
    // Says whose password changed: a reset from the list and the operator's own change look alike.
    CUserRecord changed(id_);
    // The password is changed by now; if the row cannot be read, the message merely shows the id
    // in place of the name.
    const QString name = CDbSession::Current().LoadRecord(changed)
                             ? ToQString(changed.GetString(u"name"))
                             : QString::number(id_);
    ShowMessage(this, WithValues(ResourceText(kChangedString), {name}), MessageButtons::kOk,
                MessageIcon::kNone);
    QDialog::accept();
}

// Without accounts per administrator only the users row is written, and reset_ serves as
// skip_old_check. Otherwise the account's name is needed as well, and
// CAdminAccounts::ChangePassword gets both that and the record.
PasswordChange CPasswordDlg::Change(const CUserRecord& record) const {
    const CSettings settings;
    CDbConnection& db = CDbSession::Current();
    if (!CAdminAccounts::PerOperator(settings)) {
        return TryChangePassword(db, record, ToU16(new_->text()), reset_);
    }
    // His own account changes with the row; another's is named by his row.
    const bool own = id_ == Operator().GetInt(u"id");
    // For the operator himself the name comes from the copy made at login, without a query.
    std::u16string name = Operator().GetString(u"name");
    if (!own) {
        CUserRecord target(id_);
        switch (db.FindRecord(target)) {
            case CDbConnection::Lookup::kFound:
                name = target.Name();
                break;
            case CDbConnection::Lookup::kMissing:
                return PasswordChange::kNoSuchAdministrator;
            case CDbConnection::Lookup::kFailed:
                // Nothing has been written at this point, so kLinkDown, which promises an
                // unchanged password, is true here.
                return db.IsConnected() ? PasswordChange::kFailed : PasswordChange::kLinkDown;
        }
    }
    return CAdminAccounts::ChangePassword(db, CAdminAccounts::Prefix(settings), record, name,
                                          ToU16(new_->text()), reset_, own);
}

// Counts whole characters, as CharacterCount does for the server's limit: a letter followed by one
// emoji outside the Basic Multilingual Plane is three UTF-16 units but counts as 2. With no known
// limit, the text shows the count alone.
void CPasswordDlg::ShowCount() {
    const QString typed = QString::number(new_->text().toUcs4().size());
    count_->setText(max_characters_ > 0 ? WithValues(ResourceText(kCountString),
                                                     {typed, QString::number(max_characters_)})
                                        : WithValues(ResourceText(kUnlimitedCountString), {typed}));
}
