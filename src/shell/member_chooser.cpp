/*
 * Keeps one process-wide chooser callback that Set replaces and Choose calls, answering false
 * while none is stored.
 */
#include "shell/member_chooser.h"

namespace {

CMemberChooser::Chooser& Stored() {
    static CMemberChooser::Chooser chooser;
    return chooser;
}

}  // namespace

void CMemberChooser::Set(Chooser chooser) {
    Stored() = std::move(chooser);
}

bool CMemberChooser::Choose(QWidget* owner, Member& chosen) {
    return Stored() && Stored()(owner, chosen);
}
