#pragma once

#include <QString>

#include <string>

#include "shell/field_binding.h"

class QComboBox;

// A drop-down list whose items carry the stored codes as item data. A stored code that no item
// carries (a value of the site outside the console's list) is shown as an extra item of its own
// and goes back unchanged; an empty stored value selects nothing.
class CChoiceBinding : public CFieldBinding {
  public:
    CChoiceBinding(QComboBox* list, std::u16string column);

    void Show(const CRecord& row) override;
    bool Changed() const override;
    void Store(CRecord& row) const override;

  private:
    QComboBox* list_;
    std::u16string column_;
    int shown_index_ = -1;
    QString shown_text_;
};
