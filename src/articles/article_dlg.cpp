/*
 * Builds, fills and stores the article editor in one of five layouts chosen by template id. The
 * constructor lays out the template's controls, hides rows a new article does not show, binds
 * controls to record columns and only then opens the record through CRecordEditor. The layouts
 * share control ids, so later code learns what a layout holds by asking FindControl for an id and
 * a widget type; kExtraId, for instance, is a line edit in two layouts and a drop-down list in
 * another. On saving, accept leaves the storing to the base class and then notes the keyword.
 */
#include "articles/article_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "articles/article_record.h"
#include "articles/date_text.h"
#include "articles/news_record.h"
#include "articles/recent_keywords.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/lookup_list.h"
#include "data/typed_section.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/html_preview_button.h"
#include "shell/date_pick_dlg.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/typed_date.h"

namespace {

constexpr int kCaptions = 165;
constexpr int kSaveFailed = 153;
constexpr int kDayForm = 3003;
// The characters a keyword list shows without scrolling.
constexpr int kKeywordChars = 24;

enum class Kind {
    kEdit,         // single-line edit
    kMultiLine,    // multi-line edit
    kKeywordList,  // editable drop-down list of recent news keywords
    kDatePicker,   // date picker
    kTimeEdit,     // free-text time with a "..." button
    kKindLabel,    // static text naming the article kind
    kCheck,        // check box
};

// One row of a layout. A check box carries label as its own text and gets no separate label
// widget, so label_id has no effect there.
struct Field {
    const char16_t* label;
    // 0 leaves the label without a control id. A row that the constructor may hide needs one, so
    // that its label can go with the control.
    int label_id;
    int id;
    Kind kind;
    // The row cannot be stored without it: what the site shows of the kind.
    bool required = false;
};

struct Template {
    int id;
    std::vector<Field> fields;
};

// Built on the first call and kept for the life of the program, so references to its entries stay
// valid. The order of the fields is the order of the rows on screen.
const std::vector<Template>& Templates() {
    using D = CArticleDlg;
    static const std::vector<Template> templates = {
        {D::kFanArticleTemplate,
         {{u"作者", 0, D::kNameId, Kind::kEdit},
          {u"类型", D::kKindLabelId, D::kKindId, Kind::kKindLabel},
          {u"标题", 0, D::kTitleId, Kind::kEdit, true},
          {u"副标题", 0, D::kExtraId, Kind::kEdit},
          {u"电子邮件", 0, D::kEmailId, Kind::kEdit},
          {u"投稿时间", D::kTimeLabelId, D::kTimeId, Kind::kDatePicker},
          {u"文章", 0, D::kContentId, Kind::kMultiLine, true},
          {u"是否发表", 0, D::kPublishId, Kind::kCheck}}},
        {D::kScheduleTemplate,
         {{u"标题", 0, D::kTitleId, Kind::kEdit, true},
          {u"新闻关键词", 0, D::kExtraId, Kind::kKeywordList},
          {u"电子邮件", 0, D::kEmailId, Kind::kEdit},
          {u"日期", D::kTimeLabelId, D::kTimeId, Kind::kDatePicker},
          {u"内容", 0, D::kContentId, Kind::kMultiLine},
          {u"是否发表", 0, D::kPublishId, Kind::kCheck}}},
        {D::kProgrammeTemplate,
         {{u"节目名称", 0, D::kTitleId, Kind::kEdit, true},
          {u"电视台/电台", 0, D::kExtraId, Kind::kEdit},
          {u"电子邮件", 0, D::kEmailId, Kind::kEdit},
          {u"播放时间", D::kTimeLabelId, D::kTimeId, Kind::kTimeEdit},
          {u"说明", 0, D::kContentId, Kind::kMultiLine},
          {u"是否发表", 0, D::kPublishId, Kind::kCheck}}},
        {D::kUpdateTemplate,
         {{u"更新时间", D::kTimeLabelId, D::kTimeId, Kind::kDatePicker},
          {u"更新说明", 0, D::kContentId, Kind::kMultiLine, true}}},
        {D::kQuotationTemplate, {{u"精彩文字", 0, D::kContentId, Kind::kMultiLine, true}}},
    };
    return templates;
}

const Template& FindTemplate(int id) {
    for (const Template& shape : Templates()) {
        if (shape.id == id) {
            return shape;
        }
    }
    // An unknown id gets the first entry, the fan article layout, so the caller has a template in
    // every case.
    return Templates().front();
}

}  // namespace

CArticleDlg::CArticleDlg(int template_id, int article_id, int kind_to_store, int caption_kind,
                         QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CArticleRecord>(static_cast<int>(key)); },
          article_id, kSaveFailed, owner),
      kind_to_store_(kind_to_store) {
    RememberOpenedWith({static_cast<std::int64_t>(template_id), kind_to_store, caption_kind});
    // The code below looks controls up by id, so the layout has to exist by now.
    BuildTemplate(template_id);
    setWindowTitle(ToQString(SectionForType(kCaptions, caption_kind)));

    QWidget* time = FindControl(this, kTimeId);
    // An article_id of 0 means a new article. The free-text time row is hidden then, while a date
    // picker stays visible so that a day can be chosen.
    if (article_id == 0) {
        if (time != nullptr && qobject_cast<QDateEdit*>(time) == nullptr) {
            // The whole row goes: no button stands alone on an empty line.
            for (const int id : {kTimeId, kTimeLabelId, kTimeButtonId}) {
                if (QWidget* control = FindControl(this, id)) {
                    control->hide();
                }
            }
        }
        for (const int id : {kKindId, kKindLabelId}) {
            if (QWidget* control = FindControl(this, id)) {
                control->hide();
            }
        }
    }
    if (auto* keywords = FindControl<QComboBox>(this, kExtraId)) {
        for (const std::u16string& keyword : CRecentKeywords::List()) {
            keywords->addItem(ToQString(keyword));
        }
        // QComboBox makes the first item added to an empty list current; without this the field
        // would start with a keyword that nobody chose.
        keywords->setCurrentIndex(-1);
    }
    BindControls();
    // Called here and not from the base constructor, where the controls would not exist yet and a
    // virtual call would not reach this class's overrides.
    Open();
}

void CArticleDlg::accept() {
    CRecordEditor::accept();
    auto* keywords = FindControl<QComboBox>(this, kExtraId);
    // The base accept may return without having accepted the dialog; the keyword is then not
    // noted.
    if (keywords != nullptr && result() == QDialog::Accepted) {
        CRecentKeywords::NoteSaved(ToU16(keywords->currentText()));
    }
}

// Turns the template's fields into grid rows, label in column 0 and control in column 1. Each
// control gets its id here, which is what the constructor and BindControls go by afterwards.
void CArticleDlg::BuildTemplate(int template_id) {
    auto* fields = new QGridLayout;
    int row = 0;
    for (const Field& field : FindTemplate(template_id).fields) {
        QWidget* control = nullptr;
        // Set only for a field that needs more than one widget; it then goes into the grid in
        // place of control, which it contains.
        QLayout* box = nullptr;
        switch (field.kind) {
            case Kind::kEdit:
                control = new QLineEdit(this);
                break;
            case Kind::kMultiLine:
                control = new QPlainTextEdit(this);
                break;
            case Kind::kKeywordList: {
                auto* list = new QComboBox(this);
                list->setEditable(true);
                // Enter must not add the typed text to the list; a recent keyword is noted in
                // accept, after a save.
                list->setInsertPolicy(QComboBox::NoInsert);
                // A keyword as long as the column holds scrolls in the field instead of
                // widening the editor.
                list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                list->setMinimumContentsLength(kKeywordChars);
                control = list;
                break;
            }
            case Kind::kDatePicker: {
                auto* picker = new CTypedDate<QDateEdit>(QDate::currentDate(), this);
                picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
                picker->setCalendarPopup(true);
                // Registers a check that the typed day is complete and valid for the display
                // format, with the message to show when it is not.
                RequireForm(
                    picker, ToQString(field.label),
                    [picker] { return picker->hasAcceptableInput(); }, ResourceText(kDayForm));
                control = picker;
                break;
            }
            case Kind::kTimeEdit: {
                auto* edit = new QLineEdit(this);
                control = edit;
                // A calendar for the day; the time of day typed after it stays.
                auto* pick = new QPushButton(QStringLiteral("..."), this);
                SetControlId(pick, kTimeButtonId);
                pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                                    16);
                connect(pick, &QPushButton::clicked, this,
                        [edit] { CDatePickDlg::PickInto(edit); });
                auto* line = new QHBoxLayout;
                line->addWidget(control);
                line->addWidget(pick);
                box = line;
                break;
            }
            case Kind::kKindLabel:
                control = new QLabel(this);
                break;
            case Kind::kCheck:
                control = new QCheckBox(ToQString(field.label), this);
                break;
        }
        SetControlId(control, field.id);
        if (field.required) {
            Require(control, ToQString(field.label));
        }
        // The box already shows its text, so column 0 stays empty. The row has to be counted here
        // because continue skips the end of the loop.
        if (field.kind == Kind::kCheck) {
            fields->addWidget(control, row, 1);
            ++row;
            continue;
        }
        auto* label = new QLabel(ToQString(field.label), this);
        if (field.label_id != 0) {
            SetControlId(label, field.label_id);
        }
        if (field.kind == Kind::kMultiLine) {
            // The site shows the text as HTML.
            auto* side = new QVBoxLayout;
            side->addWidget(label);
            side->addWidget(new CHtmlPreviewButton(static_cast<QPlainTextEdit*>(control), this));
            side->addStretch();
            fields->addLayout(side, row, 0);
        } else {
            fields->addWidget(label, row, 0);
        }
        if (box != nullptr) {
            fields->addLayout(box, row, 1);
        } else {
            fields->addWidget(control, row, 1);
        }
        // Spare height goes to the long text when the dialog grows.
        if (field.kind == Kind::kMultiLine) {
            fields->setRowStretch(row, 1);
        }
        ++row;
    }
    fields->setColumnMinimumWidth(1, 420);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CArticleDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void CArticleDlg::PrepareNew(CRecord& row) {
    auto& article = static_cast<CArticleRecord&>(row);
    // The type of a new row is set here. BindControls only displays the type, so its bindings do
    // not change it when an article is edited.
    article.SetInt(u"type", static_cast<std::int16_t>(kind_to_store_));
    // A template without an author field stores the article under the logged-in operator.
    if (FindControl(this, kNameId) == nullptr) {
        article.SetName(Operator().GetString(u"name"));
    }
}

// Connects each control present with its column. Line edits come first in one loop; kExtraId and
// kTimeId can also belong to another kind of widget, so they are looked up again below as that
// type, and no layout has both.
void CArticleDlg::BindControls() {
    // A control the template lacks binds nothing, so its column keeps its stored value.
    for (const auto& [id, column] :
         {std::pair{kNameId, u"name"}, std::pair{kTitleId, u"title"}, std::pair{kExtraId, u"extra"},
          std::pair{kEmailId, u"email"}, std::pair{kTimeId, u"posttime"}}) {
        if (auto* edit = FindControl<QLineEdit>(this, id)) {
            // The programme guide's broadcast time is free text over the whole stored time.
            BindLine(edit, column);
        }
    }
    if (auto* kind = FindControl<QLabel>(this, kKindId)) {
        BindDisplay([kind](const CRecord& row) {
            kind->setText(ToQString(
                ArticleKindList().LookupLabel(static_cast<std::int16_t>(row.GetInt(u"type")))));
        });
    }
    if (auto* keywords = FindControl<QComboBox>(this, kExtraId)) {
        BindEditText(keywords, u"extra");
    }
    if (auto* picker = FindControl<QDateEdit>(this, kTimeId)) {
        // A picker cannot show "no date": an unreadable time leaves it on today, and is kept
        // unless the operator picks a day. A picked day keeps the stored time of day.
        auto shown = std::make_shared<QDate>();
        // The three functions load the day, tell whether it was changed and store it. They share
        // shown, the day the picker had after loading. It is read back from the picker and not
        // taken from the row, so a stored day that the picker did not take over does not count as
        // a change.
        Bind(std::make_unique<CCustomBinding>(
            [picker, shown](const CRecord& row) {
                DateFields fields;
                if (ReadDate(DatePart(row.GetString(u"posttime")), fields)) {
                    const QDate day(fields.year, fields.month, fields.day);
                    // Numbers that make no calendar day, such as 31 February, leave the picker
                    // where it was.
                    if (day.isValid()) {
                        picker->setDate(day);
                    }
                }
                *shown = picker->date();
            },
            [picker, shown] { return picker->date() != *shown; },
            [picker](CRecord& row) {
                const QDate day = picker->date();
                const std::u16string stored = row.GetString(u"posttime");
                const std::size_t blank = stored.find(u' ');
                std::u16string time = DateText({day.year(), day.month(), day.day()});
                // Example: in "2004-03-05 14:20:00" the blank is at index 10, so substr gives "
                // 14:20:00", blank included, and that is put behind the new day. Without a blank
                // the day is stored alone.
                if (blank != std::u16string::npos) {
                    time += stored.substr(blank);
                }
                row.SetString(u"posttime", time);
            }));
    }
    if (auto* content = FindControl<QPlainTextEdit>(this, kContentId)) {
        BindText(content, u"content");
    }
    if (auto* publish = FindControl<QCheckBox>(this, kPublishId)) {
        BindCheck(publish, u"publish", u"Y", u"N");
    }
}
