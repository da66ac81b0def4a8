#include "shell/text_binding.h"

#include <QPlainTextEdit>
#include <QTextDocument>

#include "data/record.h"
#include "shell/qt_text.h"

CTextBinding::CTextBinding(QPlainTextEdit* edit, std::u16string column)
    : edit_(edit), column_(std::move(column)) {}

void CTextBinding::Show(const CRecord& row) {
    edit_->setPlainText(FromCrLf(row.GetString(column_)));
    edit_->document()->setModified(false);
    shown_ = edit_->document()->toRawText();
}

bool CTextBinding::Changed() const {
    // The raw text catches a text replaced in code, which clears the modified state.
    return edit_->document()->isModified() || edit_->document()->toRawText() != shown_;
}

std::u16string CTextBinding::StoredText(const QPlainTextEdit& edit) {
    // The raw text keeps U+00A0 (toPlainText makes it a space); blocks are separated by U+2029.
    QString text = edit.document()->toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QStringLiteral("\r\n"));
    return ToU16(text);
}

void CTextBinding::Store(CRecord& row) const {
    row.SetString(column_, StoredText(*edit_));
}
