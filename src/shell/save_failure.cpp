/*
 * Asks the session for its state at the time of the call to choose between two string numbers.
 */
#include "shell/save_failure.h"

#include "data/db_session.h"
#include "shell/message_box.h"

namespace {

constexpr int kLinkDown = 906;

}  // namespace

void ShowSaveFailure(QWidget* owner, int table_message) {
    ShowMessage(owner, CDbSession::IsConnected() ? table_message : kLinkDown, MessageButtons::kOk,
                MessageIcon::kWarning);
}
