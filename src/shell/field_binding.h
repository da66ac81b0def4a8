#pragma once

class CRecord;

// One control of an editor, bound to the column (or columns) of the edited row that it shows.
// The editor shows the loaded row through it, and at a save writes the control back only when
// the operator changed it: a value the control could not show, or did not show exactly, goes
// back as it was loaded.
class CFieldBinding {
  public:
    virtual ~CFieldBinding() = default;

    // Shows the row's value(s), and remembers them as the unchanged state.
    virtual void Show(const CRecord& row) = 0;
    // True when the operator changed the control since Show.
    virtual bool Changed() const = 0;
    // Writes the control's value(s) into the row.
    virtual void Store(CRecord& row) const = 0;
    // True for a control whose text is never kept anywhere (a password field): drafts leave it out.
    virtual bool Secret() const { return false; }
};
