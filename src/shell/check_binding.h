#pragma once

#include <functional>
#include <string>

#include "shell/field_binding.h"

class QAbstractButton;

// A tick box for a flag column stored as two texts ("Y"/"N", "1"/"0"). It is ticked when the
// stored value counts as set (by default: equals the set text); a stored value that is neither
// text (2, an empty flag) goes back as it was unless the operator changes the tick.
class CCheckBinding : public CFieldBinding {
  public:
    using IsSet = std::function<bool(const std::u16string& stored)>;

    CCheckBinding(QAbstractButton* box, std::u16string column, std::u16string set_text,
                  std::u16string clear_text, IsSet is_set = {});

    void Show(const CRecord& row) override;
    bool Changed() const override;
    void Store(CRecord& row) const override;

  private:
    QAbstractButton* box_;
    std::u16string column_;
    std::u16string set_text_;
    std::u16string clear_text_;
    IsSet is_set_;
    bool shown_ = false;
};
