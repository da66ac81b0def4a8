/*
 * Edits one poll and can copy the address of its voting page. The constructor builds the controls
 * and binds each value to the poll's record with three steps: show it, tell whether it was
 * changed, and write it back. The base class CRecordEditor holds the loaded record and its key,
 * and the Save button goes to accept. CopyAddress works from the key alone and does not look at
 * the edited fields.
 */
#include "polls/poll_dlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/utf.h"
#include "polls/poll_record.h"
#include "shell/check_binding.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "site/site_web_address.h"

namespace {

constexpr int kSaveFailed = 207;
constexpr int kPollAddress = 213;
constexpr int kAddressCopied = 214;
constexpr int kUnsavedPoll = 362;

}  // namespace

// The base class creates its records through this factory. The casts to CPollRecord in the
// bindings below rely on it, so it must go on returning that type.
CPollDlg::CPollDlg(int poll_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CPollRecord>(static_cast<int>(key)); },
          poll_id, kSaveFailed, owner),
      name_(new QLineEdit(this)),
      single_(new QRadioButton(QStringLiteral("单选"), this)),
      multiple_(new QRadioButton(QStringLiteral("多选"), this)),
      anonymous_(new QCheckBox(QStringLiteral("允许匿名投票"), this)),
      enabled_(new QCheckBox(QStringLiteral("启用"), this)) {
    setWindowTitle(QStringLiteral("投票信息"));
    SetControlId(name_, kNameId);
    SetControlId(single_, kSingleChoiceId);
    SetControlId(multiple_, kMultipleChoiceId);
    SetControlId(anonymous_, kAnonymousId);
    SetControlId(enabled_, kEnabledId);

    auto* kind = new QGroupBox(QStringLiteral("类型"), this);
    // Adding the radio buttons to this layout makes the group box their parent. Radio buttons with
    // the same parent exclude each other, so checking one clears the other.
    auto* kinds = new QHBoxLayout(kind);
    kinds->addWidget(single_);
    kinds->addWidget(multiple_);
    kinds->addStretch();

    auto* fields = new QGridLayout;
    auto* name_label = new QLabel(QStringLiteral("名称"), this);
    fields->addWidget(name_label, 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(kind, 1, 1);
    fields->addWidget(anonymous_, 2, 1);
    fields->addWidget(enabled_, 3, 1);
    fields->setColumnMinimumWidth(1, 320);
    fields->setRowStretch(4, 1);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    auto* copy = new QPushButton(QStringLiteral("拷贝投票地址"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    SetControlId(copy, kCopyAddressId);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CPollDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(copy, &QPushButton::clicked, this, &CPollDlg::CopyAddress);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addSpacing(12);
    buttons->addWidget(copy);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"votes", {{kNameId, u"name"}});
    // The site shows a poll under its name.
    Require(name_, name_label->text());
    // A new poll starts as single choice, without anonymous voting and not enabled.
    BindLine(name_, u"name");
    // The choice mode spans two radio buttons, so it gets a binding of its own. Loading checks one
    // of the pair; comparing and storing look at multiple_ alone, because single_ is its opposite.
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            (static_cast<const CPollRecord&>(row).IsMultipleChoice() ? multiple_ : single_)
                ->setChecked(true);
        },
        [this] {
            return multiple_->isChecked() !=
                   static_cast<const CPollRecord&>(Loaded()).IsMultipleChoice();
        },
        [this](CRecord& row) {
            static_cast<CPollRecord&>(row).SetMultipleChoice(multiple_->isChecked());
        }));
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            anonymous_->setChecked(static_cast<const CPollRecord&>(row).AllowsAnonymous());
        },
        [this] {
            // Compared with the loaded record, so ticking the box and clearing it again counts as
            // no change.
            return anonymous_->isChecked() !=
                   static_cast<const CPollRecord&>(Loaded()).AllowsAnonymous();
        },
        [this](CRecord& row) {
            static_cast<CPollRecord&>(row).SetAnonymous(anonymous_->isChecked());
        }));
    // Every value but 0 counts as enabled, as the list shows it; an untouched 2 stays 2.
    Bind(std::make_unique<CCheckBinding>(
        enabled_, u"enable", u"1", u"0",
        [](const std::u16string& stored) { return (ParseLeadingInt(stored) & 0xFF) != 0; }));
    // Comes last: the bindings, the required field and the column limit have to be in place before
    // the record is opened in the form.
    Open();
}

// Uses the stored key, so unsaved edits neither matter nor get saved.
void CPollDlg::CopyAddress() {
    // A poll not saved yet has no number, and an address without one leads nowhere.
    if (Key() == 0) {
        ShowMessage(this, kUnsavedPoll, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    // The arguments follow the order of the placeholders in string 213: server name first, then
    // the poll's number. OnSiteWebServer then turns the result into the address that is copied and
    // shown.
    const QString address = ToQString(OnSiteWebServer(
        SqlFormat(CStringTable::Get(kPollAddress), {CDbSession::ServerName(), Key()})));
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(address);
    }
    ShowMessage(this, ResourceText(kAddressCopied).replace(QStringLiteral("%s"), address),
                MessageButtons::kOk, MessageIcon::kNone);
}
