/*
 * Builds the editor for one gallery category and ties its input fields to a row of the photo
 * table. The constructor lays out the controls, registers display, required-field and column
 * bindings with the base CRecordEditor, and calls Open last. The base class then works through two
 * overrides: PrepareNew fills in what the operator can't enter for a new row, and Validate has the
 * folder path checked. The parent id travels from the constructor argument into a new row's pid,
 * and from the row back into the dialog.
 */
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
#include "photos/folder_field.h"
#include "photos/parent_category.h"
#include "photos/photo_record.h"
#include "shell/column_limit.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kSaveFailed = 944;

}  // namespace

CPhotoCategoryDlg::CPhotoCategoryDlg(int category_id, int parent_id, QWidget* owner)
    : CRecordEditor(
          [](std::int64_t key) { return std::make_unique<CPhotoRecord>(static_cast<int>(key)); },
          category_id, kSaveFailed, owner),
      parent_id_(parent_id) {
    RememberOpenedWith({static_cast<std::int64_t>(parent_id)});
    setWindowTitle(QStringLiteral("照片栏目信息"));
    auto* parent = new QLineEdit(this);
    parent->setReadOnly(true);
    auto* name = new QLineEdit(this);
    auto* path = new QLineEdit(this);
    auto* date = new QLineEdit(this);
    auto* handler = new QLineEdit(this);
    auto* copyright = new QPlainTextEdit(this);
    // Tab moves on to the next control instead of typing a tab character into the text.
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
    // These two captions are kept because the required-field and folder checks below name their
    // field with the same text.
    QLabel* name_label = nullptr;
    QLabel* path_label = nullptr;
    for (const auto& [label, control] : rows) {
        auto* caption = new QLabel(QString::fromUtf8(label), this);
        if (control == name) {
            name_label = caption;
        } else if (control == path) {
            path_label = caption;
        }
        fields->addWidget(caption, row, 0, control == copyright ? Qt::AlignTop : Qt::Alignment());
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

    // Controls are named here by id, so the SetControlId calls above have to come first.
    LimitToColumns(this, u"photo",
                   {{kNameId, u"name"}, {kPathId, u"filepath"}, {kDateId, u"date"}});
    // The parent is shown, never edited here: an existing category keeps the parent of its row.
    BindDisplay([this, parent](const CRecord& row) {
        // The row's pid replaces the constructor argument, so ParentId() reports the parent the
        // row really has.
        parent_id_ = row.GetInt(u"pid");
        parent->setText(ToQString(LoadParentCategory(parent_id_).caption));
    });
    // The gallery shows a category by its name.
    Require(name, name_label->text());
    // Its pictures live in that folder: an empty one would put them into the folder above.
    Require(path, path_label->text());
    folder_ = std::make_unique<CFolderField>(path, path_label->text());
    BindLine(name, u"name");
    BindLine(path, u"filepath");
    BindLine(handler, u"filename");
    BindLine(date, u"date");
    BindText(copyright, u"copyright");
    // Open follows the bindings and the creation of folder_, which Validate dereferences without a
    // null check.
    Open();
}

// Defined here, where CFolderField is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
CPhotoCategoryDlg::~CPhotoCategoryDlg() = default;

bool CPhotoCategoryDlg::Validate() {
    return folder_->Check(this, ToQString(Loaded().GetString(u"filepath")));
}

// The cast holds because the factory passed to the base constructor makes only CPhotoRecord
// objects. With category_id 0 and parent_id 12, the new row gets the category type and pid 12.
void CPhotoCategoryDlg::PrepareNew(CRecord& row) {
    static_cast<CPhotoRecord&>(row).SetType(CPhotoRecord::kCategoryType);
    row.SetInt(u"pid", parent_id_);
}
