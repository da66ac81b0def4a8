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
#include <string>
#include <vector>

#include "admins/operator_record.h"
#include "articles/article_record.h"
#include "articles/date_text.h"
#include "articles/news_record.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/lookup_list.h"
#include "data/save_record.h"
#include "data/typed_section.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kCaptions = 165;
constexpr int kSaveFailed = 153;
constexpr int kKeywordCount = 10;

enum class Kind {
    kEdit,         // single-line edit
    kMultiLine,    // multi-line edit
    kKeywordList,  // editable drop-down list of recent news keywords
    kDatePicker,   // date picker
    kTimeEdit,     // free-text time with a "..." button
    kKindLabel,    // static text naming the article kind
    kCheck,        // check box
};

struct Field {
    const char16_t* label;
    int label_id;
    int id;
    Kind kind;
};

struct Template {
    int id;
    std::vector<Field> fields;
};

const std::vector<Template>& Templates() {
    using D = CArticleDlg;
    static const std::vector<Template> templates = {
        {D::kFanArticleTemplate,
         {{u"作者", 0, D::kNameId, Kind::kEdit},
          {u"类型", D::kKindLabelId, D::kKindId, Kind::kKindLabel},
          {u"标题", 0, D::kTitleId, Kind::kEdit},
          {u"副标题", 0, D::kExtraId, Kind::kEdit},
          {u"电子邮件", 0, D::kEmailId, Kind::kEdit},
          {u"投稿时间", D::kTimeLabelId, D::kTimeId, Kind::kDatePicker},
          {u"文章", 0, D::kContentId, Kind::kMultiLine},
          {u"是否发表", 0, D::kPublishId, Kind::kCheck}}},
        {D::kScheduleTemplate,
         {{u"标题", 0, D::kTitleId, Kind::kEdit},
          {u"新闻关键词", 0, D::kExtraId, Kind::kKeywordList},
          {u"电子邮件", 0, D::kEmailId, Kind::kEdit},
          {u"日期", D::kTimeLabelId, D::kTimeId, Kind::kDatePicker},
          {u"内容", 0, D::kContentId, Kind::kMultiLine},
          {u"是否发表", 0, D::kPublishId, Kind::kCheck}}},
        {D::kProgrammeTemplate,
         {{u"节目名称", 0, D::kTitleId, Kind::kEdit},
          {u"电视台/电台", 0, D::kExtraId, Kind::kEdit},
          {u"电子邮件", 0, D::kEmailId, Kind::kEdit},
          {u"播放时间", D::kTimeLabelId, D::kTimeId, Kind::kTimeEdit},
          {u"说明", 0, D::kContentId, Kind::kMultiLine},
          {u"是否发表", 0, D::kPublishId, Kind::kCheck}}},
        {D::kUpdateTemplate,
         {{u"更新时间", D::kTimeLabelId, D::kTimeId, Kind::kDatePicker},
          {u"更新说明", 0, D::kContentId, Kind::kMultiLine}}},
        {D::kQuotationTemplate, {{u"精彩文字", 0, D::kContentId, Kind::kMultiLine}}},
    };
    return templates;
}

const Template& FindTemplate(int id) {
    for (const Template& shape : Templates()) {
        if (shape.id == id) {
            return shape;
        }
    }
    return Templates().front();
}

}  // namespace

CArticleDlg::CArticleDlg(int template_id, int article_id, int kind_to_store, int caption_kind,
                         QWidget* owner)
    : QDialog(owner), article_id_(article_id), kind_to_store_(kind_to_store) {
    BuildTemplate(template_id);
    setWindowTitle(ToQString(SectionForType(kCaptions, caption_kind)));

    QWidget* time = FindControl(this, kTimeId);
    if (article_id_ == 0) {
        if (time != nullptr && qobject_cast<QDateEdit*>(time) == nullptr) {
            time->hide();
            if (QWidget* label = FindControl(this, kTimeLabelId)) {
                label->hide();
            }
        }
        for (const int id : {kKindId, kKindLabelId}) {
            if (QWidget* control = FindControl(this, id)) {
                control->hide();
            }
        }
    }
    if (auto* keywords = FindControl<QComboBox>(this, kExtraId)) {
        std::vector<std::u16string> recent;
        LoadNewsKeywords(kKeywordCount, recent);
        for (const std::u16string& keyword : recent) {
            keywords->addItem(ToQString(keyword));
        }
        keywords->setCurrentIndex(-1);
    }
    if (article_id_ != 0) {
        CArticleRecord record(article_id_);
        if (CDbSession::Current().LoadRecord(record)) {
            FillControls(record);
        }
    }
}

void CArticleDlg::BuildTemplate(int template_id) {
    auto* fields = new QGridLayout;
    int row = 0;
    for (const Field& field : FindTemplate(template_id).fields) {
        QWidget* control = nullptr;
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
                list->setInsertPolicy(QComboBox::NoInsert);
                control = list;
                break;
            }
            case Kind::kDatePicker: {
                auto* picker = new QDateEdit(QDate::currentDate(), this);
                picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
                picker->setCalendarPopup(true);
                control = picker;
                break;
            }
            case Kind::kTimeEdit: {
                control = new QLineEdit(this);
                // Hidden for a new article, it still holds the "..." button in its place.
                QSizePolicy policy = control->sizePolicy();
                policy.setRetainSizeWhenHidden(true);
                control->setSizePolicy(policy);
                // Kept from the site's first editor; it has never had an action.
                auto* pick = new QPushButton(QStringLiteral("..."), this);
                SetControlId(pick, kTimeButtonId);
                pick->setFixedWidth(pick->fontMetrics().horizontalAdvance(QStringLiteral("...")) +
                                    16);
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
        if (field.kind == Kind::kCheck) {
            fields->addWidget(control, row, 1);
            ++row;
            continue;
        }
        auto* label = new QLabel(ToQString(field.label), this);
        if (field.label_id != 0) {
            SetControlId(label, field.label_id);
        }
        fields->addWidget(label, row, 0,
                          field.kind == Kind::kMultiLine ? Qt::AlignTop : Qt::Alignment());
        if (box != nullptr) {
            fields->addLayout(box, row, 1);
        } else {
            fields->addWidget(control, row, 1);
        }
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

void CArticleDlg::FillControls(const CArticleRecord& record) {
    if (auto* name = FindControl<QLineEdit>(this, kNameId)) {
        name->setText(ToQString(record.Name()));
    }
    if (auto* kind = FindControl<QLabel>(this, kKindId)) {
        kind->setText(ToQString(
            ArticleKindList().LookupLabel(static_cast<std::int16_t>(record.GetInt(u"type")))));
    }
    if (auto* title = FindControl<QLineEdit>(this, kTitleId)) {
        title->setText(ToQString(record.Title()));
    }
    if (auto* extra = FindControl<QLineEdit>(this, kExtraId)) {
        extra->setText(ToQString(record.Extra()));
    } else if (auto* keywords = FindControl<QComboBox>(this, kExtraId)) {
        keywords->setEditText(ToQString(record.Extra()));
    }
    if (auto* email = FindControl<QLineEdit>(this, kEmailId)) {
        email->setText(ToQString(record.Email()));
    }
    const std::u16string date = DatePart(record.PostTime());
    if (auto* picker = FindControl<QDateEdit>(this, kTimeId)) {
        // A picker cannot show "no date": an unreadable time leaves it on today.
        DateFields fields;
        if (ReadDate(date, fields)) {
            const QDate day(fields.year, fields.month, fields.day);
            if (day.isValid()) {
                picker->setDate(day);
            }
        }
    } else if (auto* time = FindControl<QLineEdit>(this, kTimeId)) {
        time->setText(ToQString(date));
    }
    if (auto* content = FindControl<QPlainTextEdit>(this, kContentId)) {
        content->setPlainText(FromCrLf(record.Content()));
    }
    if (auto* publish = FindControl<QCheckBox>(this, kPublishId)) {
        publish->setChecked(record.Publish() == u"Y");
    }
}

void CArticleDlg::CopyControls(CArticleRecord& record) const {
    if (auto* name = FindControl<QLineEdit>(this, kNameId)) {
        record.SetName(ToU16(name->text()));
    }
    if (auto* email = FindControl<QLineEdit>(this, kEmailId)) {
        record.SetEmail(ToU16(email->text()));
    }
    if (auto* title = FindControl<QLineEdit>(this, kTitleId)) {
        record.SetTitle(ToU16(title->text()));
    }
    if (auto* extra = FindControl<QLineEdit>(this, kExtraId)) {
        record.SetExtra(ToU16(extra->text()));
    } else if (auto* keywords = FindControl<QComboBox>(this, kExtraId)) {
        record.SetExtra(ToU16(keywords->currentText()));
    }
    if (auto* content = FindControl<QPlainTextEdit>(this, kContentId)) {
        record.SetContent(ToCrLf(content->toPlainText()));
    }
    if (auto* publish = FindControl<QCheckBox>(this, kPublishId)) {
        record.SetPublish(publish->isChecked() ? u"Y" : u"N");
    }
    if (auto* picker = FindControl<QDateEdit>(this, kTimeId)) {
        const QDate day = picker->date();
        record.SetPostTime(DateText({day.year(), day.month(), day.day()}));
    } else if (auto* time = FindControl<QLineEdit>(this, kTimeId)) {
        record.SetPostTime(ToU16(time->text()));
    }
}

void CArticleDlg::accept() {
    CDbConnection& db = CDbSession::Current();
    CArticleRecord record(article_id_);
    if (article_id_ != 0) {
        db.LoadRecord(record);
    } else if (FindControl(this, kNameId) == nullptr) {
        record.SetName(Operator().Name());
    }
    CopyControls(record);
    record.SetInt(u"type", static_cast<std::int16_t>(kind_to_store_));
    record.SetInt(u"id", article_id_);
    if (!SaveRecord(db, record, article_id_)) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    QDialog::accept();
}
