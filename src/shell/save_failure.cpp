#include "shell/save_failure.h"

#include "data/db_session.h"
#include "shell/message_box.h"

namespace {

constexpr int kLinkDown = 906;
constexpr int kOutcomeUnknown = 930;

}  // namespace

void ShowSaveFailure(QWidget* owner, int table_message) {
    ShowMessage(owner, CDbSession::IsConnected() ? table_message : kLinkDown, MessageButtons::kOk,
                MessageIcon::kWarning);
}

void ShowWriteFailure(QWidget* owner, CGuardedWrite::Outcome outcome, int table_message) {
    switch (outcome) {
        case CGuardedWrite::Outcome::kNotSaved:
            ShowMessage(owner, kLinkDown, MessageButtons::kOk, MessageIcon::kWarning);
            return;
        case CGuardedWrite::Outcome::kUnknown:
            ShowMessage(owner, kOutcomeUnknown, MessageButtons::kOk, MessageIcon::kWarning);
            return;
        default:
            ShowSaveFailure(owner, table_message);
            return;
    }
}
