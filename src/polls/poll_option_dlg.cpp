#include "polls/poll_option_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "polls/poll_option_record.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSaveFailed = 208;
constexpr int kValueTaken = 3010;

}  // namespace

CPollOptionDlg::CPollOptionDlg(int option_id, int poll_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) {
              return std::make_unique<CPollOptionRecord>(static_cast<int>(key));
          },
          option_id, kSaveFailed, owner),
      poll_id_(poll_id),
      name_(new QLineEdit(this)),
      value_(new QLineEdit(this)) {
    RememberOpenedWith({static_cast<std::int64_t>(poll_id)});
    setWindowTitle(QStringLiteral("投票选项信息"));
    SetControlId(name_, kNameId);
    SetControlId(value_, kValueId);
    // The value edit takes digits only.
    value_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), value_));

    auto* fields = new QGridLayout;
    auto* name_label = new QLabel(QStringLiteral("选项名称"), this);
    fields->addWidget(name_label, 0, 0);
    fields->addWidget(name_, 0, 1);
    value_label_ = new QLabel(QStringLiteral("选项值"), this);
    fields->addWidget(value_label_, 1, 0);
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
    // A voter chooses an option by its name.
    Require(name_, name_label->text());
    BindLine(name_, u"name");
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) { value_->setText(ToQString(row.GetString(u"subitemvalue"))); },
        [this] { return value_->text() != ToQString(Loaded().GetString(u"subitemvalue")); },
        [this](CRecord& row) {
            // The leading digits of the value; 0 when it is empty.
            row.SetInt(u"subitemvalue", ParseLeadingInt(ToU16(value_->text())));
        }));
    Open();
}

// A new option has no poll of its own yet, so it takes the one given to the constructor.
void CPollOptionDlg::PrepareNew(CRecord& row) {
    row.SetInt(u"voteid", poll_id_);
}

bool CPollOptionDlg::Validate() {
    const QString digits = value_->text();
    bool fits = true;
    const qint64 value = digits.left(11).toLongLong(&fits);
    if (digits.size() > 10 || (fits && value > std::numeric_limits<std::int32_t>::max())) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return false;
    }
    // The site counts the votes of an option by its value: two options of one poll with the same
    // value could not be told apart. A stored value left as read goes back as it is.
    if (Key() != 0 && digits == ToQString(Loaded().GetString(u"subitemvalue"))) {
        return true;
    }
    const int number = ParseLeadingInt(ToU16(digits));
    const int poll = Key() == 0 ? poll_id_ : Loaded().GetInt(u"voteid");
    CRecordList<CPollOptionRecord> options;
    if (!LoadPollOptions(options, poll)) {
        return true;
    }
    for (const CPollOptionRecord& option : options) {
        if (option.GetInt(u"id") != Key() && option.GetInt(u"subitemvalue") == number) {
            const QString label = value_label_->text();
            ShowMessage(this,
                        WithValues(ResourceText(kValueTaken),
                                   {label, QString::number(number), ToQString(option.Name())}),
                        MessageButtons::kOk, MessageIcon::kWarning);
            value_->setFocus(Qt::OtherFocusReason);
            value_->selectAll();
            return false;
        }
    }
    return true;
}
