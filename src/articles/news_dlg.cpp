/*
 * Edits one news item in a dialog laid out in code on top of CRecordEditor. The constructor
 * creates the controls, gives the input fields their ids, sets limits and required fields, binds
 * controls to columns and opens the record last. The bindings and accept find the controls through
 * those ids, so the ids must be set first. After a save that closes the dialog, accept passes the
 * keyword on to the list of recent ones.
 */
#include "articles/news_dlg.h"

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

#include <memory>

#include <string>
#include <vector>

#include "articles/date_text.h"
#include "articles/news_record.h"
#include "articles/recent_keywords.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/custom_binding.h"
#include "shell/html_preview_button.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/typed_date.h"

namespace {

constexpr int kSaveFailed = 940;
constexpr int kDayForm = 3003;
// The characters a keyword list shows without scrolling.
constexpr int kKeywordChars = 24;

// Returns the control with its own type, so it can be created, numbered and kept in a typed
// variable in one statement.
template <typename Control>
Control* WithId(int id, Control* control) {
    SetControlId(control, id);
    return control;
}

}  // namespace

// The base receives a factory that turns a key into a CNewsRecord. Open is called at the end of
// this constructor, when virtual calls already reach this class's overrides such as PrepareNew;
// during the base constructor they would not.
CNewsDlg::CNewsDlg(int news_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CNewsRecord>(static_cast<int>(key)); },
          news_id, kSaveFailed, owner) {
    setWindowTitle(QStringLiteral("新闻信息"));

    auto* title = WithId(kTitleId, new QLineEdit(this));
    // The picker starts on today, which is what stays visible when no readable date is stored.
    auto* date = WithId(kDateId, new CTypedDate<QDateEdit>(QDate::currentDate(), this));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    auto* keywords = WithId(kKeywordId, new QComboBox(this));
    keywords->setEditable(true);
    // Pressing Enter must not add the typed text to the drop-down; a keyword is noted in accept,
    // after the save.
    keywords->setInsertPolicy(QComboBox::NoInsert);
    // A keyword as long as the column holds scrolls in the field instead of widening the editor.
    keywords->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    keywords->setMinimumContentsLength(kKeywordChars);
    auto* hint = new QLabel(
        QStringLiteral("系统通过关键词对新闻进行分组，对一次活动的新闻请设置为同一个关键词。"),
        this);
    hint->setWordWrap(true);
    auto* content = WithId(kContentId, new QPlainTextEdit(this));
    auto* image = WithId(kImageId, new QCheckBox(QStringLiteral("是否包含图片"), this));

    auto* fields = new QGridLayout;
    auto* title_label = new QLabel(QStringLiteral("标题"), this);
    auto* date_label = new QLabel(QStringLiteral("日期"), this);
    auto* content_label = new QLabel(QStringLiteral("新闻内容"), this);
    fields->addWidget(title_label, 0, 0);
    fields->addWidget(title, 0, 1);
    fields->addWidget(date_label, 1, 0);
    fields->addWidget(date, 1, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(QStringLiteral("关键词"), this), 2, 0);
    fields->addWidget(keywords, 2, 1);
    fields->addWidget(hint, 3, 1);
    auto* content_side = new QVBoxLayout;
    content_side->addWidget(content_label);
    content_side->addWidget(new CHtmlPreviewButton(content, this));
    content_side->addStretch();
    fields->addLayout(content_side, 4, 0);
    fields->addWidget(content, 4, 1);
    fields->addWidget(image, 5, 1);
    fields->setRowStretch(4, 1);
    fields->setColumnMinimumWidth(1, 420);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CNewsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    for (const std::u16string& keyword : CRecentKeywords::List()) {
        keywords->addItem(ToQString(keyword));
    }
    // Qt selects the first entry added to an empty combo box. Index -1 clears that choice, so a
    // new item does not start with some recent keyword.
    keywords->setCurrentIndex(-1);

    LimitToColumns(this, u"news",
                   {{kTitleId, u"title"}, {kDateId, u"newsdate"}, {kKeywordId, u"newskey"}});
    // The site lists a news item by its title and shows its content when it is opened.
    Require(title, title_label->text());
    // The day can be typed as well as picked, so the check asks whether the input is a complete
    // date, not merely whether the field holds text.
    RequireForm(
        date, date_label->text(), [date] { return date->hasAcceptableInput(); },
        ResourceText(kDayForm));
    Require(content, content_label->text());
    BindControls();
    Open();
}

// The base accept can return with the dialog still open, so result() is tested afterwards and a
// keyword that was not saved is not noted.
void CNewsDlg::accept() {
    CRecordEditor::accept();
    if (result() == QDialog::Accepted) {
        CRecentKeywords::NoteSaved(ToU16(FindControl<QComboBox>(this, kKeywordId)->currentText()));
    }
}

void CNewsDlg::PrepareNew(CRecord& row) {
    // A new item is stored under the logged-in operator.
    const CRecord& poster = Operator();
    // The cast holds because the factory given to the base makes only CNewsRecord objects.
    auto& news = static_cast<CNewsRecord&>(row);
    news.SetInt(u"poster", poster.GetInt(u"id"));
    news.SetName(poster.GetString(u"name"));
    news.SetEmail(poster.GetString(u"email"));
}

void CNewsDlg::BindControls() {
    BindLine(FindControl<QLineEdit>(this, kTitleId), u"title");
    auto* date = FindControl<QDateEdit>(this, kDateId);
    // A stored date that does not read as one leaves the picker on today, and is kept unless the
    // operator picks a day.
    auto shown_day = std::make_shared<QDate>();
    // The three functions fill the picker, tell whether the day was changed, and write it back.
    // They outlive this method, so they share shown_day through a shared pointer.
    Bind(std::make_unique<CCustomBinding>(
        [date, shown_day](const CRecord& row) {
            DateFields fields;
            if (ReadDate(row.GetString(u"newsdate"), fields)) {
                const QDate day(fields.year, fields.month, fields.day);
                // ReadDate checks the form only: "2009-02-30" reads as three numbers, but QDate
                // knows no such day and the picker is left as it was.
                if (day.isValid()) {
                    date->setDate(day);
                }
            }
            *shown_day = date->date();
        },
        [date, shown_day] { return date->date() != *shown_day; },
        [date](CRecord& row) {
            const QDate day = date->date();
            // The parts are padded with zeros, so 5 March 2009 is stored as "2009-03-05", a form
            // ReadDate reads back.
            static_cast<CNewsRecord&>(row).SetNewsDate(
                DateText({day.year(), day.month(), day.day()}));
        }));
    BindEditText(FindControl<QComboBox>(this, kKeywordId), u"newskey");
    BindText(FindControl<QPlainTextEdit>(this, kContentId), u"content");
    BindCheck(FindControl<QCheckBox>(this, kImageId), u"image", u"Y", u"N");
}
