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

#include <string>
#include <vector>

#include "admins/operator_record.h"
#include "articles/date_text.h"
#include "articles/news_record.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/save_record.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSaveFailed = 153;
constexpr int kKeywordCount = 10;

template <typename Control>
Control* WithId(int id, Control* control) {
    SetControlId(control, id);
    return control;
}

}  // namespace

CNewsDlg::CNewsDlg(int news_id, QWidget* owner) : QDialog(owner), news_id_(news_id) {
    setWindowTitle(QStringLiteral("新闻信息"));

    auto* title = WithId(kTitleId, new QLineEdit(this));
    auto* date = WithId(kDateId, new QDateEdit(QDate::currentDate(), this));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    auto* keywords = WithId(kKeywordId, new QComboBox(this));
    keywords->setEditable(true);
    keywords->setInsertPolicy(QComboBox::NoInsert);
    auto* hint = new QLabel(
        QStringLiteral("系统通过关键词对新闻进行分组，对一次活动的新闻请设置为同一个关键词。"),
        this);
    hint->setWordWrap(true);
    auto* content = WithId(kContentId, new QPlainTextEdit(this));
    auto* image = WithId(kImageId, new QCheckBox(QStringLiteral("是否包含图片"), this));

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("标题"), this), 0, 0);
    fields->addWidget(title, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("日期"), this), 1, 0);
    fields->addWidget(date, 1, 1, Qt::AlignLeft);
    fields->addWidget(new QLabel(QStringLiteral("关键词"), this), 2, 0);
    fields->addWidget(keywords, 2, 1);
    fields->addWidget(hint, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("新闻内容"), this), 4, 0, Qt::AlignTop);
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

    std::vector<std::u16string> recent;
    LoadNewsKeywords(kKeywordCount, recent);
    for (const std::u16string& keyword : recent) {
        keywords->addItem(ToQString(keyword));
    }
    keywords->setCurrentIndex(-1);

    LimitToColumns(this, u"news",
                   {{kTitleId, u"title"}, {kDateId, u"newsdate"}, {kKeywordId, u"newskey"}});
    if (news_id_ != 0) {
        CNewsRecord record(news_id_);
        if (CDbSession::Current().LoadRecord(record)) {
            FillControls(record);
        }
    }
}

void CNewsDlg::FillControls(const CNewsRecord& record) {
    FindControl<QLineEdit>(this, kTitleId)->setText(ToQString(record.Title()));
    // A date that does not read as one leaves the picker on today.
    DateFields fields;
    if (ReadDate(record.NewsDate(), fields)) {
        const QDate day(fields.year, fields.month, fields.day);
        if (day.isValid()) {
            FindControl<QDateEdit>(this, kDateId)->setDate(day);
        }
    }
    FindControl<QComboBox>(this, kKeywordId)->setEditText(ToQString(record.NewsKey()));
    FindControl<QPlainTextEdit>(this, kContentId)->setPlainText(FromCrLf(record.Content()));
    FindControl<QCheckBox>(this, kImageId)->setChecked(record.Image() == u"Y");
}

void CNewsDlg::CopyControls(CNewsRecord& record) const {
    record.SetTitle(ToU16(FindControl<QLineEdit>(this, kTitleId)->text()));
    const QDate day = FindControl<QDateEdit>(this, kDateId)->date();
    record.SetNewsDate(DateText({day.year(), day.month(), day.day()}));
    record.SetNewsKey(ToU16(FindControl<QComboBox>(this, kKeywordId)->currentText()));
    record.SetContent(ToCrLf(FindControl<QPlainTextEdit>(this, kContentId)->toPlainText()));
    record.SetImage(FindControl<QCheckBox>(this, kImageId)->isChecked() ? u"Y" : u"N");
}

void CNewsDlg::accept() {
    CDbConnection& db = CDbSession::Current();
    CNewsRecord record(news_id_);
    if (news_id_ != 0) {
        db.LoadRecord(record);
    } else {
        const CUserRecord& poster = Operator();
        record.SetInt(u"poster", poster.Id());
        record.SetName(poster.Name());
        record.SetEmail(poster.Email());
    }
    CopyControls(record);
    record.SetInt(u"id", news_id_);
    if (!SaveRecord(db, record, news_id_)) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    QDialog::accept();
}
