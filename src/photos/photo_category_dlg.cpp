#include "photos/photo_category_dlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/save_record.h"
#include "photos/parent_category.h"
#include "photos/photo_record.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSaveFailed = 139;

}  // namespace

CPhotoCategoryDlg::CPhotoCategoryDlg(int category_id, int parent_id, QWidget* owner)
    : QDialog(owner), category_id_(category_id), parent_id_(parent_id) {
    setWindowTitle(QStringLiteral("照片栏目信息"));
    auto* parent = new QLineEdit(this);
    parent->setReadOnly(true);
    auto* name = new QLineEdit(this);
    auto* path = new QLineEdit(this);
    auto* date = new QLineEdit(this);
    auto* handler = new QLineEdit(this);
    auto* copyright = new QPlainTextEdit(this);
    copyright->setTabChangesFocus(true);
    SetControlId(parent, kParentId);
    SetControlId(name, kNameId);
    SetControlId(path, kPathId);
    SetControlId(date, kDateId);
    SetControlId(handler, kHandlerId);
    SetControlId(copyright, kCopyrightId);

    auto* fields = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {
        {"父栏目", parent}, {"名称", name},          {"栏目路径", path},
        {"日期", date},     {"处理程序名", handler}, {"版权信息", copyright},
    };
    int row = 0;
    for (const auto& [label, control] : rows) {
        fields->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0,
                          control == copyright ? Qt::AlignTop : Qt::Alignment());
        fields->addWidget(control, row, 1);
        ++row;
    }
    fields->setColumnMinimumWidth(1, 260);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(save, 1);
    SetControlId(cancel, 2);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &CPhotoCategoryDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    LimitToColumns(this, u"photo",
                   {{kNameId, u"name"}, {kPathId, u"filepath"}, {kDateId, u"date"}});
    if (category_id_ != 0) {
        CPhotoRecord category(category_id_);
        if (CDbSession::Current().LoadRecord(category)) {
            parent_id_ = category.GetInt(u"pid");
            name->setText(ToQString(category.Name()));
            path->setText(ToQString(category.FilePath()));
            handler->setText(ToQString(category.FileName()));
            date->setText(ToQString(category.Date()));
            copyright->setPlainText(FromCrLf(category.Copyright()));
        }
    }
    parent->setText(ToQString(LoadParentCategory(parent_id_).caption));
}

void CPhotoCategoryDlg::accept() {
    CDbConnection& db = CDbSession::Current();
    CPhotoRecord category(category_id_);
    if (category_id_ != 0) {
        db.LoadRecord(category);
    } else {
        category.SetType(CPhotoRecord::kCategoryType);
    }
    category.SetName(ToU16(FindControl<QLineEdit>(this, kNameId)->text()));
    category.SetInt(u"pid", parent_id_);
    category.SetFilePath(ToU16(FindControl<QLineEdit>(this, kPathId)->text()));
    category.SetFileName(ToU16(FindControl<QLineEdit>(this, kHandlerId)->text()));
    category.SetDate(ToU16(FindControl<QLineEdit>(this, kDateId)->text()));
    category.SetCopyright(ToCrLf(FindControl<QPlainTextEdit>(this, kCopyrightId)->toPlainText()));
    if (!SaveRecord(db, category, category_id_)) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    QDialog::accept();
}
