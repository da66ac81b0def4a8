#include "polls/poll_option_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/save_record.h"
#include "data/utf.h"
#include "polls/poll_option_record.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSaveFailed = 208;

}  // namespace

CPollOptionDlg::CPollOptionDlg(int option_id, int poll_id, QWidget* owner)
    : QDialog(owner),
      option_id_(option_id),
      poll_id_(poll_id),
      name_(new QLineEdit(this)),
      value_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("投票选项信息"));
    SetControlId(name_, kNameId);
    SetControlId(value_, kValueId);
    // The value edit takes digits only.
    value_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), value_));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("选项名称"), this), 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("选项值"), this), 1, 0);
    fields->addWidget(value_, 1, 1);
    fields->setColumnMinimumWidth(1, 280);
    fields->setRowStretch(2, 1);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CPollOptionDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"votesubitems", {{kNameId, u"name"}});
    if (option_id_ != 0) {
        CPollOptionRecord record(option_id_);
        if (CDbSession::Current().LoadRecord(record)) {
            name_->setText(ToQString(record.Name()));
            value_->setText(QString::number(record.GetInt(u"subitemvalue")));
            poll_id_ = record.GetInt(u"voteid");
        }
    }
}

void CPollOptionDlg::accept() {
    CDbConnection& db = CDbSession::Current();
    CPollOptionRecord record(option_id_);
    if (option_id_ != 0) {
        db.LoadRecord(record);
    }
    record.SetName(ToU16(name_->text()));
    // The leading digits of the value; 0 when it is empty.
    record.SetInt(u"subitemvalue", ParseLeadingInt(ToU16(value_->text())));
    record.SetInt(u"voteid", poll_id_);
    record.SetInt(u"id", option_id_);
    if (!SaveRecord(db, record, option_id_)) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    QDialog::accept();
}
