/*
 * Builds the form for one administrator, a row of the users table, and ties its controls to the
 * row's columns. The constructor makes and numbers the controls, lays them out, sets their limits
 * and required fields, and only then binds them and opens the record. Each custom binding has
 * three parts: one shows the row, one tells whether the control differs from the loaded row, and
 * one writes the control back. The forum member and the rights need more than their widgets show:
 * the member's id is kept in member_id_, and the rights are bits held as item data of the list's
 * lines.
 */
#include "admins/admin_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admins/admin_records.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "shell/choice_list.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/member_chooser.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/report_list.h"
#include "site/colour_picker.h"
#include "site/colour_popup.h"

namespace {

constexpr int kSaveFailed = 139;
constexpr int kMale = 0;
constexpr int kFemale = 1;

// The registration fields are never edited here; they are shown on the tooltip colour.
QLineEdit* ReadOnlyEdit(QWidget* owner) {
    // Read-only rather than disabled, so the text can still be selected and copied. The forum
    // member's name uses it as well, since it is picked in ChooseMember and not typed.
    auto* edit = new QLineEdit(owner);
    edit->setReadOnly(true);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, colours.color(QPalette::ToolTipText));
    edit->setPalette(colours);
    return edit;
}

}  // namespace

// A user_id of 0 means a new administrator. The base class gets a function that makes the record
// for a key, and because it makes a CUserRecord each time, the casts from CRecord further down are
// valid.
CAdminDlg::CAdminDlg(int user_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CUserRecord>(static_cast<int>(key)); },
          user_id, kSaveFailed, owner),
      name_(new QLineEdit(this)),
      regtime_(ReadOnlyEdit(this)),
      sex_(new QComboBox(this)),
      regip_(ReadOnlyEdit(this)),
      email_(new QLineEdit(this)),
      birthday_(new QLineEdit(this)),
      colour_(new CColourPicker(this)),
      website_name_(new QLineEdit(this)),
      website_url_(new QLineEdit(this)),
      website_email_(new QLineEdit(this)),
      member_(ReadOnlyEdit(this)),
      signature_(new QPlainTextEdit(this)),
      rights_(new CReportList(this)) {
    setWindowTitle(QStringLiteral("用户信息"));
    const std::pair<QWidget*, int> controls[] = {
        {name_, kNameId},
        {regtime_, kRegtimeId},
        {sex_, kSexId},
        {regip_, kRegipId},
        {email_, kEmailId},
        {birthday_, kBirthdayId},
        {colour_, kColourId},
        {website_name_, kWebsiteNameId},
        {website_url_, kWebsiteUrlId},
        {website_email_, kWebsiteEmailId},
        {member_, kMemberId},
        {signature_, kSignatureId},
        {rights_, kRightsId},
    };
    // The numbers must be set before LimitToColumns and FindControl are used below, because both
    // refer to controls by number.
    for (const auto& [control, id] : controls) {
        SetControlId(control, id);
    }

    // The rights: one check box line per right, its bit as the line's item data.
    rights_->SetCheckable(true);
    rights_->SetColumns({CReportList::Column{QString(), -1}});
    rights_->horizontalHeader()->hide();
    for (const UserRightEntry& right : kUserRightList) {
        // The bit stored with each line is the only link between a check box and its right.
        // ListedRights, CheckedRights and the rights binding read it back, so the order of the
        // lines does not matter.
        rights_->Lines().AppendRow({ToQString(right.name)}, right.bit);
    }
    // Done after the lines are added, so that the column fits the longest name. The minimum width
    // is then taken from the result, with 40 pixels to spare.
    rights_->resizeColumnToContents(0);
    rights_->setMinimumWidth(rights_->columnWidth(0) + 40);

    // Black stands for "automatic" on the button.
    colour_->SetDefaultColour(Qt::black);
    sex_->addItem(QStringLiteral("男"), kMale);
    sex_->addItem(QStringLiteral("女"), kFemale);
    // A combo box selects its first item by itself when items are added to an empty one, so the
    // choice has to be cleared after both are in. Otherwise every new administrator would start as
    // 男.
    sex_->setCurrentIndex(-1);
    signature_->setMinimumHeight(60);

    auto* choose_member = new QPushButton(QStringLiteral("..."), this);
    SetControlId(choose_member, kChooseMemberId);
    choose_member->setFixedWidth(choose_member->fontMetrics().horizontalAdvance("...") + 16);
    connect(choose_member, &QPushButton::clicked, this, &CAdminDlg::ChooseMember);

    // An id of 0 leaves the caption unnumbered. Only the two registration captions get a number,
    // because they have to be found again and hidden for a new administrator.
    auto label = [this](const char16_t* text, int id = 0) {
        auto* caption = new QLabel(ToQString(text), this);
        if (id != 0) {
            SetControlId(caption, id);
        }
        return caption;
    };
    auto* fields = new QGridLayout;
    QLabel* name_label = label(u"姓名");
    QLabel* sex_label = label(u"性别");
    fields->addWidget(name_label, 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(label(u"注册时间", kRegtimeLabelId), 0, 2);
    fields->addWidget(regtime_, 0, 3);
    fields->addWidget(sex_label, 1, 0);
    fields->addWidget(sex_, 1, 1);
    fields->addWidget(label(u"注册IP", kRegipLabelId), 1, 2);
    fields->addWidget(regip_, 1, 3);
    fields->addWidget(label(u"Email"), 2, 0);
    fields->addWidget(email_, 2, 1);
    fields->addWidget(label(u"生日"), 2, 2);
    fields->addWidget(birthday_, 2, 3);
    fields->addWidget(label(u"管理颜色"), 3, 0);
    fields->addWidget(colour_, 3, 1);
    fields->addWidget(label(u"网站名称"), 3, 2);
    fields->addWidget(website_name_, 3, 3);
    fields->addWidget(label(u"网站地址"), 4, 0);
    fields->addWidget(website_url_, 4, 1);
    fields->addWidget(label(u"网站邮件"), 4, 2);
    fields->addWidget(website_email_, 4, 3);
    fields->addWidget(label(u"论坛用户"), 5, 0);
    auto* member = new QHBoxLayout;
    member->addWidget(member_);
    member->addWidget(choose_member);
    fields->addLayout(member, 5, 1);
    fields->addWidget(label(u"签名"), 6, 0, Qt::AlignTop);
    fields->addWidget(signature_, 6, 1, 1, 3);
    // Column 4 across all seven rows, so the list stands beside the whole form.
    fields->addWidget(rights_, 0, 4, 7, 1);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    // Makes Enter in a line edit press 保存. In the signature, a multi-line field, Enter starts a
    // new line instead.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CAdminDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Covers the six line edits that take typed text. The signature is not among them.
    LimitToColumns(this, u"users",
                   {{kNameId, u"name"},
                    {kEmailId, u"email"},
                    {kBirthdayId, u"birthday"},
                    {kWebsiteNameId, u"websitename"},
                    {kWebsiteUrlId, u"websiteurl"},
                    {kWebsiteEmailId, u"websiteemail"}});
    if (user_id == 0) {
        // A new administrator has no registration yet.
        for (const int id : {kRegipLabelId, kRegtimeLabelId, kRegipId, kRegtimeId}) {
            // Caption and field are hidden together, so that no caption is left without its field.
            FindControl(this, id)->hide();
        }
    }
    // He logs in by his name. His sex is stated, not assumed: the site and the list read any
    // value but "F" as a man, so neither a default nor an empty value would tell the truth.
    Require(name_, name_label->text());
    Require(sex_, sex_label->text());
    // The order matters: the record is shown through the bindings, so they must exist before Open,
    // and the rights binding walks the list's lines, so these must be filled in by now.
    BindControls();
    Open();
}

void CAdminDlg::PrepareNew(CRecord& row) {
    // A new administrator is entered here and not registered through the site, so there is no
    // visitor's address to record and the local one is stored. The form hides the field in this
    // case, but the value still belongs to the row.
    row.SetString(u"regip", kLocalAddress);
    static_cast<CUserRecord&>(row).SetColor(CColourPicker::kAutomatic);
}

void CAdminDlg::BindControls() {
    BindLine(name_, u"name");
    BindLine(email_, u"email");
    BindLine(birthday_, u"birthday");
    BindLine(website_name_, u"websitename");
    BindLine(website_url_, u"websiteurl");
    BindLine(website_email_, u"websiteemail");
    BindText(signature_, u"signature");
    // The registration is shown, never edited.
    BindDisplay([this](const CRecord& row) {
        regtime_->setText(ToQString(row.GetString(u"regtime")));
        regip_->setText(ToQString(row.GetString(u"regip")));
    });
    // "M" or "F"; any other stored value selects nothing and is kept. A new administrator starts
    // with no choice, and is not saved until one is made.
    const auto sex_index = [this](const CRecord& row) {
        // Looks the item up by its data and not by its position, so the items could be reordered
        // without harm. The same function serves for showing the row and for detecting a change,
        // which keeps the two in agreement.
        const std::u16string sex = row.GetString(u"sex");
        return sex == u"M" ? sex_->findData(kMale) : sex == u"F" ? sex_->findData(kFemale) : -1;
    };
    // With a stored value of "X" the index is -1 when loaded and still -1 if nobody touches it, so
    // the binding reports no change and "X" stays. Choosing 男 gives index 0, which differs from
    // -1, and "M" is written.
    Bind(std::make_unique<CCustomBinding>(
        [this, sex_index](const CRecord& row) { sex_->setCurrentIndex(sex_index(row)); },
        [this, sex_index] { return sex_->currentIndex() != sex_index(Loaded()); },
        [this](CRecord& row) {
            row.SetString(u"sex", SelectedChoice(sex_, kMale) == kFemale ? u"F" : u"M");
        }));
    // Both sides of the comparison go through CUserRecord's Color(), the same call that filled the
    // button, so a colour that was only shown does not count as changed.
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            colour_->SetColour(static_cast<const CUserRecord&>(row).Color());
        },
        [this] { return colour_->Colour() != static_cast<const CUserRecord&>(Loaded()).Color(); },
        [this](CRecord& row) { static_cast<CUserRecord&>(row).SetColor(colour_->Colour()); }));
    // Changes are detected by id and not by the name shown, so picking another member with the
    // same name would still be saved. Loading sets member_id_ too, which is why a freshly opened
    // form counts as unchanged.
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            member_->setText(ToQString(static_cast<const CUserRecord&>(row).MemberName()));
            member_id_ = row.GetInt(u"forum_uid");
        },
        [this] { return member_id_ != Loaded().GetInt(u"forum_uid"); },
        [this](CRecord& row) { row.SetInt(u"forum_uid", member_id_); }));
    // The list may not cover every bit of the stored power, so bits without a line must survive a
    // save. If the lines stood for 0x7 and the stored power were 0x15, the boxes for 0x1 and 0x4
    // would be checked and 0x10 would be invisible here.
    Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            const std::uint32_t power = static_cast<const CUserRecord&>(row).Power();
            for (int line = 0; line < rights_->Lines().rowCount(); ++line) {
                const auto bit = static_cast<std::uint32_t>(rights_->Lines().ItemData(line));
                rights_->Lines().SetChecked(line, (power & bit) != 0);
            }
        },
        [this] {
            // The stored power is cut down to the listed bits before comparing. In the example,
            // 0x5 is checked and 0x15 & 0x7 is 0x5, so nothing has changed. Without the mask, the
            // unlisted 0x10 would make an untouched form look edited.
            return CheckedRights() !=
                   (static_cast<const CUserRecord&>(Loaded()).Power() & ListedRights());
        },
        [this](CRecord& row) {
            auto& user = static_cast<CUserRecord&>(row);
            // Clears the listed bits and puts the checked ones in their place. If 0x4 is unchecked
            // in the example, 0x15 & ~0x7 leaves 0x10, and adding 0x1 gives 0x11.
            user.SetPower((user.Power() & ~ListedRights()) | CheckedRights());
        }));
}

// The mask is gathered from the lines themselves, so it matches exactly the rights that can be
// checked. Were the list empty it would be 0, and saving would leave the stored power as it was.
std::uint32_t CAdminDlg::ListedRights() const {
    std::uint32_t listed = 0;
    for (int line = 0; line < rights_->Lines().rowCount(); ++line) {
        listed |= static_cast<std::uint32_t>(rights_->Lines().ItemData(line));
    }
    return listed;
}

// Holds bits of listed rights only, so it is not the whole power. The binding adds the unlisted
// bits when it stores the value.
std::uint32_t CAdminDlg::CheckedRights() const {
    std::uint32_t power = 0;
    for (int row = 0; row < rights_->Lines().rowCount(); ++row) {
        if (rights_->Lines().IsChecked(row)) {
            power |= static_cast<std::uint32_t>(rights_->Lines().ItemData(row));
        }
    }
    return power;
}

void CAdminDlg::ChooseMember() {
    CMemberChooser::Member chosen;
    // Cancelling the chooser leaves both the name and the id as they were.
    if (!CMemberChooser::Choose(this, chosen)) {
        return;
    }
    // Name and id must be set together: the name is only shown, while the id is what gets compared
    // and stored. The record itself is not touched here, so leaving the form without saving drops
    // the choice.
    member_->setText(chosen.name);
    member_id_ = chosen.id;
}
