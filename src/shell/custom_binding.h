#pragma once

#include <functional>

#include "shell/field_binding.h"

// A binding made of three steps, for controls with a rule of their own (a date with its time of
// day, a list of rights bits, a set of forums).
class CCustomBinding : public CFieldBinding {
  public:
    using ShowStep = std::function<void(const CRecord& row)>;
    using ChangedStep = std::function<bool()>;
    using StoreStep = std::function<void(CRecord& row)>;

    CCustomBinding(ShowStep show, ChangedStep changed, StoreStep store);

    void Show(const CRecord& row) override { show_(row); }
    bool Changed() const override { return changed_(); }
    void Store(CRecord& row) const override { store_(row); }

  private:
    ShowStep show_;
    ChangedStep changed_;
    StoreStep store_;
};
