#pragma once

#include <QString>

#include <string>

#include "shell/field_binding.h"

class QLineEdit;

// A single-line edit showing one text column as it is stored.
class CLineBinding : public CFieldBinding {
  public:
    CLineBinding(QLineEdit* edit, std::u16string column);

    void Show(const CRecord& row) override;
    bool Changed() const override;
    void Store(CRecord& row) const override;
    // An edit that does not show what is typed.
    bool Secret() const override;

  private:
    QLineEdit* edit_;
    std::u16string column_;
    QString shown_;
};
