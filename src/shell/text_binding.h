#pragma once

#include <QString>

#include <string>

#include "shell/field_binding.h"

class QPlainTextEdit;

// A multi-line edit showing one text column. The stored text keeps its own line ends (the web site
// writes bare LF, the console CR LF) and every character, also those the edit shows differently
// (U+00A0, U+2028, U+2029): whether the operator changed it is the edit's own modified state (or
// a raw text that differs from the one shown), never a comparison of its plain text with the
// stored one. A changed text is stored with CR LF line ends.
class CTextBinding : public CFieldBinding {
  public:
    CTextBinding(QPlainTextEdit* edit, std::u16string column);

    void Show(const CRecord& row) override;
    bool Changed() const override;
    void Store(CRecord& row) const override;

    // The edit's text as it would be stored.
    static std::u16string StoredText(const QPlainTextEdit& edit);

  private:
    QPlainTextEdit* edit_;
    std::u16string column_;
    QString shown_;
};
