#include "photos/folder_field.h"

#include <QLineEdit>
#include <QWidget>

#include <utility>

#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "site/site_path_segment.h"

namespace {

constexpr int kNotAFolderName = 3008;

}  // namespace

CFolderField::CFolderField(QLineEdit* edit, QString label)
    : edit_(edit), label_(std::move(label)) {}

bool CFolderField::Check(QWidget* editor, const QString& stored) const {
    const QString text = edit_->text();
    // An empty folder leaves the site's addresses inside the tree; its upload is refused, naming
    // the album.
    if (text == stored || text.isEmpty() || IsSitePathSegment(ToU16(text))) {
        return true;
    }
    ShowMessage(editor, WithValues(ResourceText(kNotAFolderName), {label_}), MessageButtons::kOk,
                MessageIcon::kWarning);
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
    return false;
}
