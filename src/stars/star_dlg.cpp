/*
 * Edits one star on two tabs and runs its actions: publishing, numbering, and generating or
 * deleting the integrated page. Bindings carry values from the row into the controls and take back
 * those that changed; CollectInto uses the same bindings, so a merge sees unsaved edits. The
 * number and the publish state have no edit of their own: they live in a label and a string that
 * the actions change, and are compared with what was last shown. The controls must exist before
 * they are hidden or bound, and the bindings are set up before Open.
 */
#include "stars/star_dlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/guarded_write.h"
#include "data/sql_format.h"
#include "data/string_table.h"
#include "shell/choice_binding.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/html_preview_button.h"
#include "shell/date_pick_dlg.h"
#include "shell/line_binding.h"
#include "shell/message_box.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"
#include "shell/save_failure.h"
#include "shell/text_binding.h"
#include "site/site_client.h"
#include "site/site_web_address.h"
#include "stars/profile_merge.h"
#include "stars/star_record.h"

namespace {

constexpr int kSaveFailed = 941;
constexpr int kDeleteInfoQuestion = 170;
constexpr int kUnpublishQuestion = 171;
constexpr int kNumberPrompt = 172;
constexpr int kBadNumber = 3009;
constexpr int kRegenerateQuestion = 173;
constexpr int kPublishCaption = 174;
constexpr int kUnpublishCaption = 175;
constexpr int kTemplateAddress = 176;
constexpr int kTemplateFailed = 177;
constexpr int kBasicTab = 180;
constexpr int kIntegratedTab = 181;

// The sex list: item data 0 stands for "M", 1 for "F". A stored sex that is neither is shown as an
// extra item carrying its own text.
constexpr int kMale = 0;
constexpr int kFemale = 1;
constexpr std::u16string_view kMaleCode = u"M";
constexpr std::u16string_view kFemaleCode = u"F";

// A text column shown in an edit of its own.
struct TextField {
    int id;
    const char16_t* column;
    bool multi_line;
};

// The table decides which widget class is created for an id and which binding it gets, so
// multi_line must agree in both places: true means a QPlainTextEdit, false a QLineEdit. The
// content entry has no cell in the field grid; its edit is made separately, but the loop in
// BindControls binds it with the others.
constexpr TextField kTextFields[] = {
    {CStarDlg::kNameId, u"name", false},
    {CStarDlg::kNicknameId, u"nickname", false},
    {CStarDlg::kEmailId, u"email", false},
    {CStarDlg::kBirthdayId, u"birthday", false},
    {CStarDlg::kTelephoneId, u"telephone", false},
    {CStarDlg::kClimeId, u"clime", false},
    {CStarDlg::kAddressId, u"address", false},
    {CStarDlg::kPostalCodeId, u"postalcode", false},
    {CStarDlg::kLikesId, u"likes", true},
    {CStarDlg::kQqId, u"oicq", false},
    {CStarDlg::kMsnId, u"msn", false},
    {CStarDlg::kIcqId, u"icq", false},
    {CStarDlg::kDiscId, u"disc", false},
    {CStarDlg::kSongId, u"song", false},
    {CStarDlg::kHLikeId, u"hlike", true},
    {CStarDlg::kAllureId, u"allure", true},
    {CStarDlg::kLeaveId, u"leave", true},
    {CStarDlg::kContentId, u"content", true},
};

// An id outside the table, such as the sex, year or number control, counts as single-line.
bool IsMultiLine(int id) {
    for (const TextField& field : kTextFields) {
        if (field.id == id) {
            return field.multi_line;
        }
    }
    return false;
}

// Tries the two edit classes in turn; an id that belongs to neither gives an empty string.
QString ControlText(const QWidget* dialog, int id) {
    if (const auto* edit = FindControl<QLineEdit>(dialog, id)) {
        return edit->text();
    }
    if (const auto* edit = FindControl<QPlainTextEdit>(dialog, id)) {
        return edit->toPlainText();
    }
    return {};
}

}  // namespace

CStarDlg::CStarDlg(int star_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CStarRecord>(static_cast<int>(key)); },
          star_id, kSaveFailed, owner) {
    setWindowTitle(QStringLiteral("Zavu迷之星信息"));
    BuildControls();
    // The multi-line edits are left out, so only QLineEdit controls are passed on with their
    // columns.
    std::vector<std::pair<int, std::u16string>> text_fields;
    for (const TextField& field : kTextFields) {
        if (!field.multi_line) {
            text_fields.emplace_back(field.id, field.column);
        }
    }
    LimitToColumns(this, u"star", text_fields);
    SetPublishedLook(false);
    // The tab bar is connected after its tabs were added, so no signal reports the first page.
    // This call hides the integrated information and its preview.
    ShowTab(0);
    BindControls();
    Open();
}

void CStarDlg::BuildControls() {
    // One row of the field grid holds up to three labelled controls.
    struct Cell {
        const char* label;
        int id;
    };
    const std::vector<std::vector<Cell>> rows = {
        {{"名字：", kNameId}, {"昵称：", kNicknameId}, {"编号：", kNumberId}},
        {{"Email：", kEmailId}, {"性别：", kSexId}, {"生日：", kBirthdayId}},
        {{"电话：", kTelephoneId}, {"省市：", kClimeId}, {"邮编：", kPostalCodeId}},
        {{"地址：", kAddressId}},
        {{"爱好：", kLikesId}},
        {{"QQ：", kQqId}, {"MSN：", kMsnId}, {"ICQ：", kIcqId}},
        {{"开始喜欢Zavu的年份：", kYearId},
         {"最喜欢的专辑：", kDiscId},
         {"最喜欢的歌曲：", kSongId}},
        {{"最欣赏Zavu什么：", kHLikeId}},
        {{"Zavu最吸引你的地方：", kAllureId}},
        {{"给大家的留言：", kLeaveId}},
    };
    // Three pairs of label and control side by side.
    constexpr int kGridColumns = 6;

    auto* fields = new QGridLayout;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const std::vector<Cell>& cells = rows[static_cast<std::size_t>(row)];
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const Cell& cell = cells[static_cast<std::size_t>(i)];
            auto* label = new QLabel(QString::fromUtf8(cell.label), this);
            QWidget* control = nullptr;
            QLayout* box = nullptr;
            // The number is a label, not an edit: it changes through TogglePublish and
            // ChangeNumber, which check what was typed.
            if (cell.id == kNumberId) {
                SetControlId(label, kNumberCaptionId);
                number_ = new QLabel(this);
                control = number_;
            } else if (cell.id == kSexId || cell.id == kYearId) {
                control = new QComboBox(this);
            } else if (IsMultiLine(cell.id)) {
                auto* edit = new QPlainTextEdit(this);
                // Tab moves on to the next field instead of putting a tab character into the text.
                edit->setTabChangesFocus(true);
                edit->setMinimumHeight(edit->fontMetrics().height() * 3);
                control = edit;
            } else {
                control = new QLineEdit(this);
            }
            SetControlId(control, cell.id);
            if (cell.id == kNameId || cell.id == kSexId) {
                // The site lists a fan star by the name, and shows the sex chosen; a stored star
                // whose sex is empty keeps it while the operator leaves the field alone.
                Require(control, label->text().remove(QChar(u'：')));
            }
            // The number's caption stays out of the list, so ShowTab does not hide it; on the
            // second tab the content edit lies over it.
            if (cell.id != kNumberId) {
                basic_controls_.append(label);
            }
            basic_controls_.append(control);
            if (cell.id == kBirthdayId) {
                // The birthday stays free text; the button beside it offers a calendar.
                auto* pick = new QPushButton(QStringLiteral("..."), this);
                SetControlId(pick, kBirthdayButtonId);
                pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                                    16);
                // The cast holds because the birthday is single-line in kTextFields, so the branch
                // above made a QLineEdit. Marking it multi-line there would break this.
                auto* birthday = static_cast<QLineEdit*>(control);
                connect(pick, &QPushButton::clicked, this,
                        [birthday] { CDatePickDlg::PickInto(birthday); });
                basic_controls_.append(pick);
                auto* line = new QHBoxLayout;
                line->addWidget(control);
                line->addWidget(pick);
                box = line;
            }
            const bool whole_row = cells.size() == 1;
            const Qt::Alignment label_alignment =
                IsMultiLine(cell.id) ? Qt::AlignTop | Qt::AlignRight : Qt::AlignRight;
            // Pair i takes columns 2i and 2i + 1, so the third cell of a row (i = 2) has its label
            // in column 4 and its control in column 5. A cell alone in its row stretches its
            // control over the remaining 6 - 1 = 5 columns.
            fields->addWidget(label, row, 2 * i, label_alignment);
            const int span = whole_row ? kGridColumns - 1 : 1;
            if (box != nullptr) {
                fields->addLayout(box, row, 2 * i + 1, 1, span);
            } else {
                fields->addWidget(control, row, 2 * i + 1, 1, span);
            }
        }
    }

    auto* sex = FindControl<QComboBox>(this, kSexId);
    sex->addItem(QStringLiteral("男"), kMale);
    sex->addItem(QStringLiteral("女"), kFemale);
    // A combo box selects its first item by itself when items are added; -1 takes that back, so a
    // star without a sex does not appear as 男.
    sex->setCurrentIndex(-1);
    auto* years = FindControl<QComboBox>(this, kYearId);
    // Newest year first, down to and including kFirstYear: in the year 2000 the list would hold 16
    // entries.
    for (int year = QDateTime::currentDateTimeUtc().date().year(); year >= kFirstYear; --year) {
        years->addItem(QString::number(year), year);
    }
    years->setCurrentIndex(-1);

    // The fields stand in an area of their own, over which the integrated information lies on
    // the second tab. (In the fields' grid, a control spanning every cell would take the spacing
    // between the fields away.)
    auto* field_area = new QWidget(this);
    fields->setContentsMargins(0, 0, 0, 0);
    // setLayout makes field_area the parent of the labels and controls created above, so they are
    // no longer direct children of the dialog.
    field_area->setLayout(fields);
    content_ = new QPlainTextEdit(this);
    SetControlId(content_, kContentId);
    auto* area = new QGridLayout;
    area->addWidget(field_area, 0, 0);
    area->addWidget(content_, 0, 0);
    content_->raise();

    tabs_ = new QTabBar(this);
    SetControlId(tabs_, kTabsId);
    tabs_->addTab(ResourceText(kBasicTab));
    tabs_->addTab(ResourceText(kIntegratedTab));
    connect(tabs_, &QTabBar::currentChanged, this, &CStarDlg::ShowTab);

    auto* page = new QVBoxLayout;
    page->addWidget(tabs_);
    page->addLayout(area);

    auto* buttons = new QVBoxLayout;
    // The ids 1 and 2 are the save and cancel buttons, looked up again below to be connected; a
    // small gap sets them apart from the star's actions.
    const std::pair<int, QString> actions[] = {
        {1, QStringLiteral("保存")},
        {2, QStringLiteral("取消")},
        {kPublishId, ResourceText(kPublishCaption)},
        {kChangeNumberId, QStringLiteral("修改编号")},
        {kGenerateId, QStringLiteral("整合信息")},
        {kDeleteInfoId, QStringLiteral("删除整合信息")},
    };
    for (const auto& [id, text] : actions) {
        auto* button = new QPushButton(text, this);
        SetControlId(button, id);
        buttons->addWidget(button);
        if (id == 2) {
            buttons->addSpacing(12);
        }
    }
    // The integrated information is the star's page on the site.
    preview_ = new CHtmlPreviewButton(content_, this);
    // The preview belongs to the second tab; ShowTab switches it together with the content edit.
    preview_->setVisible(false);
    buttons->addWidget(preview_);
    buttons->addStretch();
    auto* save = FindControl<QPushButton>(this, 1);
    // Enter presses the default button, so it saves.
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CStarDlg::accept);
    connect(FindControl<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    connect(FindControl<QPushButton>(this, kPublishId), &QPushButton::clicked, this,
            &CStarDlg::TogglePublish);
    connect(FindControl<QPushButton>(this, kChangeNumberId), &QPushButton::clicked, this,
            &CStarDlg::ChangeNumber);
    connect(FindControl<QPushButton>(this, kGenerateId), &QPushButton::clicked, this,
            &CStarDlg::GenerateIntegratedInfo);
    connect(FindControl<QPushButton>(this, kDeleteInfoId), &QPushButton::clicked, this,
            &CStarDlg::DeleteIntegratedInfo);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(page, 1);
    layout->addLayout(buttons);
}

// Bind takes over each binding; bound_ keeps plain pointers and owns nothing. A binding left out
// of bound_ would be missing from the merge, which would then show the stored value instead of the
// one typed.
void CStarDlg::BindControls() {
    for (const TextField& field : kTextFields) {
        if (field.multi_line) {
            bound_.push_back(Bind(std::make_unique<CTextBinding>(
                FindControl<QPlainTextEdit>(this, field.id), field.column)));
        } else {
            bound_.push_back(Bind(std::make_unique<CLineBinding>(
                FindControl<QLineEdit>(this, field.id), field.column)));
        }
    }
    BindSex();
    bound_.push_back(
        Bind(std::make_unique<CChoiceBinding>(FindControl<QComboBox>(this, kYearId), u"hyear")));
    // By default a QLabel guesses whether its text is rich text. A stored number that looks like
    // markup must appear, and be read back, as it is.
    number_->setTextFormat(Qt::PlainText);
    // The three functions show the column, tell whether it changed, and store it. The label's own
    // text after showing is the basis for comparison, so a number set back to its first value
    // counts as unchanged.
    bound_.push_back(Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            number_->setText(ToQString(row.GetString(u"starno")));
            shown_number_ = number_->text();
        },
        [this] { return number_->text() != shown_number_; },
        [this](CRecord& row) { row.SetString(u"starno", ToU16(number_->text())); })));
    // publish_ plays the part of the control here. A stored value other than "Y" looks unpublished
    // but stays in the row as it is, because nothing counts as changed until the state differs
    // from the one shown.
    bound_.push_back(Bind(std::make_unique<CCustomBinding>(
        [this](const CRecord& row) {
            publish_ = ToQString(row.GetString(u"publish"));
            shown_publish_ = publish_;
            SetPublishedLook(publish_ == QStringLiteral("Y"));
        },
        [this] { return publish_ != shown_publish_; },
        [this](CRecord& row) { row.SetString(u"publish", ToU16(publish_)); })));
}

// The list knows two codes, but the column may hold something else or nothing. An empty sex
// selects no item (index -1); an unknown one gets an item of its own. The change test compares
// indexes, so either is kept while the operator leaves the list alone.
void CStarDlg::BindSex() {
    auto* sex = FindControl<QComboBox>(this, kSexId);
    bound_.push_back(Bind(std::make_unique<CCustomBinding>(
        [this, sex](const CRecord& row) {
            const std::u16string stored = row.GetString(u"sex");
            int index = -1;
            if (stored == kMaleCode) {
                index = sex->findData(kMale);
            } else if (stored == kFemaleCode) {
                index = sex->findData(kFemale);
            } else if (!stored.empty()) {
                // The item's data is a string, while the two fixed items carry integers; storing
                // tells them apart by that type.
                sex->addItem(ToQString(stored), ToQString(stored));
                index = sex->count() - 1;
            }
            sex->setCurrentIndex(index);
            sex_shown_index_ = sex->currentIndex();
        },
        [this, sex] { return sex->currentIndex() != sex_shown_index_; },
        [sex](CRecord& row) {
            // The type of the data decides what is written: a stored "X" has the string "X" as its
            // data and goes back as "X", while the integer 0 becomes "M" and 1 becomes "F".
            const QVariant data = sex->currentData();
            if (sex->currentIndex() < 0) {
                row.SetString(u"sex", u"");
            } else if (data.typeId() == QMetaType::QString) {
                row.SetString(u"sex", ToU16(data.toString()));
            } else {
                row.SetString(u"sex", data.toInt() == kMale ? kMaleCode : kFemaleCode);
            }
        })));
}

void CStarDlg::CollectInto(CStarRecord& star) const {
    // Starts from the row as loaded and lets only changed bindings write over it. With just the
    // nickname edited, the other columns keep their loaded values, including those a control
    // cannot express, such as a sex outside the list.
    static_cast<CRecord&>(star) = Loaded();
    for (const CFieldBinding* binding : bound_) {
        if (binding->Changed()) {
            binding->Store(star);
        }
    }
}

// The caption names what a click will do next, and a number can be changed only while the star is
// published. This sets the look alone; the caller sets publish_.
void CStarDlg::SetPublishedLook(bool published) {
    FindControl<QPushButton>(this, kPublishId)
        ->setText(ResourceText(published ? kUnpublishCaption : kPublishCaption));
    FindControl(this, kChangeNumberId)->setEnabled(published);
}

void CStarDlg::TogglePublish() {
    if (publish_ != QStringLiteral("Y")) {
        // A number entered earlier in this editor is used again without asking: publish as "A12",
        // unpublish, publish again, and "A12" returns. Unpublishing clears the label but leaves
        // pending_number_ for this purpose.
        QString number = pending_number_;
        if (number.isEmpty()) {
            CPromptDlg prompt(kNumberPrompt, 0, QString(), this);
            const std::optional<QString> answer = prompt.Ask();
            // The test for a cancelled prompt must come first, since the answer may be read only
            // when there is one. Either way out leaves the number and the state as they were.
            if (!answer || !AcceptNumber(*answer)) {
                return;
            }
            number = *answer;
        }
        number_->setText(number);
        // An empty answer is accepted and publishes the star without a number. It is not
        // remembered, so the next publishing asks again.
        if (!number.isEmpty()) {
            pending_number_ = number;
        }
        publish_ = QStringLiteral("Y");
        SetPublishedLook(true);
        return;
    }
    const QString question =
        ResourceText(kUnpublishQuestion).replace(QStringLiteral("%s"), ControlText(this, kNameId));
    if (ShowMessage(this, question, MessageButtons::kYesNo, MessageIcon::kQuestion) !=
        MessageAnswer::kYes) {
        return;
    }
    number_->clear();
    publish_ = QStringLiteral("N");
    SetPublishedLook(false);
}

// The prompt starts with the last number entered here, not with the label's text. An empty answer
// clears the label but leaves pending_number_ alone.
void CStarDlg::ChangeNumber() {
    CPromptDlg prompt(kNumberPrompt, 0, pending_number_, this);
    const std::optional<QString> answer = prompt.Ask();
    if (!answer || !AcceptNumber(*answer)) {
        return;
    }
    number_->setText(*answer);
    if (!answer->isEmpty()) {
        pending_number_ = *answer;
    }
}

bool CStarDlg::AcceptNumber(const QString& number) {
    // The site shows the number in the profile's title and address: letters and digits only.
    static const QRegularExpression kNumberForm(QStringLiteral("[A-Za-z0-9]*"));
    // The pattern has no anchors, but it can match nothing at all, so it matches at the very
    // start; the length then shows whether it reached the end. "A12" matches 3 of 3 and passes,
    // "A-12" matches 1 of 4 and fails, and an empty number passes with 0 of 0. More than 32
    // characters are refused.
    if (kNumberForm.match(number).capturedLength() == number.size() && number.size() <= 32) {
        return true;
    }
    const QString label = FindControl<QLabel>(this, kNumberCaptionId)->text().remove(QChar(u'：'));
    ShowMessage(this, WithValues(ResourceText(kBadNumber), {label, number}), MessageButtons::kOk,
                MessageIcon::kWarning);
    return false;
}

// A control of the first tab is hidden while the second is shown. Changing the tab runs ShowTab
// through the signal and makes it visible; for a control outside the list the tab stays.
void CStarDlg::Reveal(QWidget* control) {
    if (basic_controls_.contains(control)) {
        tabs_->setCurrentIndex(0);
    }
}

void CStarDlg::ShowTab(int index) {
    const bool basic = index == 0;
    for (QWidget* control : basic_controls_) {
        control->setVisible(basic);
    }
    content_->setVisible(!basic);
    preview_->setVisible(!basic);
    // The focus goes with the page: left on a hidden field it would pass to the first button
    // still shown (取消发布), and Enter would press it.
    if (isVisible()) {
        // During construction the dialog is not visible yet, so the first call gets no further
        // than showing and hiding.
        QWidget* first = basic ? FindControl(this, kNameId) : content_;
        first->setFocus(Qt::TabFocusReason);
    }
    if (!basic) {
        // Both areas share one grid cell, so the edit must be on top to cover what is still
        // visible beneath it.
        content_->raise();
    }
}

// Asks before replacing text already there, then fetches, and fills the edit last, so a refusal or
// a failed request leaves the old text in place.
void CStarDlg::GenerateIntegratedInfo() {
    if (!content_->toPlainText().isEmpty() &&
        ShowMessage(this, kRegenerateQuestion, MessageButtons::kYesNo, MessageIcon::kQuestion) !=
            MessageAnswer::kYes) {
        return;
    }
    // The template is requested from the site, not read from the database with LoadTemplate.
    const std::u16string address =
        OnSiteWebServer(SqlFormat(CStringTable::Get(kTemplateAddress), {CDbSession::ServerName()}));
    std::u16string body;
    if (!CSiteClient::Request(address, body)) {
        ShowMessage(this, kTemplateFailed, MessageButtons::kOk, MessageIcon::kNone);
        return;
    }
    // The merge takes the fields as they stand in the controls, unsaved edits included. The result
    // goes into the edit alone and is stored with the star.
    CStarRecord star(StarId());
    CollectInto(star);
    content_->setPlainText(FromCrLf(MergeProfile(body, star)));
}

void CStarDlg::DeleteIntegratedInfo() {
    // The question depends on the state shown in the editor, which may itself be unsaved; an
    // unpublished star's information is deleted without asking.
    if (publish_ == QStringLiteral("Y")) {
        const QString question = ResourceText(kDeleteInfoQuestion)
                                     .replace(QStringLiteral("%s"), ControlText(this, kNameId));
        if (ShowMessage(this, question, MessageButtons::kYesNo, MessageIcon::kWarning) !=
            MessageAnswer::kYes) {
            return;
        }
    }
    if (Key() == 0) {
        // A star not yet stored has its integrated information only in the edit.
        content_->clear();
        return;
    }
    CDbConnection& db = CDbSession::Current();
    CStarRecord star(StarId());
    // The row is read afresh instead of using the loaded one, so the guarded write compares with
    // what is stored now, not with what it was when the dialog opened.
    if (!db.LoadRecord(star)) {
        return;
    }
    // Only content is written, and only while it is as read: the other columns keep their stored
    // values, not the unsaved edits.
    CStarRecord cleared = star;
    cleared.SetContent(u"");
    CStarRecord stored(StarId());
    const CGuardedWrite::Outcome outcome = CGuardedWrite::Update(db, star, cleared, stored);
    // kNothing means there was nothing to write, so the edit is emptied here as well.
    if (outcome == CGuardedWrite::Outcome::kSaved || outcome == CGuardedWrite::Outcome::kNothing) {
        content_->clear();
    } else if (outcome == CGuardedWrite::Outcome::kUnknown) {
        ShowWriteFailure(this, outcome, kSaveFailed);
    }
}
