#pragma once

#include <QString>

#include <functional>
#include <string>

#include "shell/field_binding.h"

class QComboBox;

// A drop-down list whose items carry integer codes (a language, a media format, a media kind) as
// item data, bound to an integer column. Only the bits of the mask count, as the column stores
// them. A stored code that no item carries is shown as an extra item of its own (its label when
// the label function knows one, else the number) and goes back unchanged; the "none" code with no
// item of its own, and a row without the column (a new one), select nothing. A changed list stores
// the selected item's code, the none code when nothing is selected or text was typed over an
// editable list.
class CCodeChoiceBinding : public CFieldBinding {
  public:
    using Label = std::function<std::u16string(int code)>;

    CCodeChoiceBinding(QComboBox* list, std::u16string column, int mask = -1, Label label = {},
                       int none_code = 0);

    void Show(const CRecord& row) override;
    bool Changed() const override;
    void Store(CRecord& row) const override;

  private:
    QComboBox* list_;
    std::u16string column_;
    int mask_;
    Label label_;
    int none_code_;
    int shown_index_ = -1;
    QString shown_text_;
};
