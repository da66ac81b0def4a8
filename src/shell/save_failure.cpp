#include "shell/save_failure.h"

#include "data/db_session.h"
#include "data/write_refusal.h"
#include "shell/link_words.h"
#include "shell/message_box.h"
#include "shell/qt_text.h"

namespace {

constexpr int kLinkDown = 906;
constexpr int kOutcomeUnknown = 930;
constexpr int kConflict = 945;
constexpr int kNotAccepting = 946;
constexpr int kDenied = 947;
constexpr int kFull = 948;

}  // namespace

void ShowSaveFailure(QWidget* owner, int table_message) {
    const WriteRefusal refusal = ClassifyWriteRefusal(CDbSession::LastError());
    // A cluster node outside its cluster closes the link as well: its cause is the news.
    if (!CDbSession::IsConnected() && refusal != WriteRefusal::kNotAccepting) {
        ShowMessage(owner, WithSshNote(ResourceText(kLinkDown)), MessageButtons::kOk,
                    MessageIcon::kWarning);
        return;
    }
    int message = table_message;
    switch (refusal) {
        case WriteRefusal::kData:
            break;
        case WriteRefusal::kConflict:
            message = kConflict;
            break;
        case WriteRefusal::kNotAccepting:
            message = kNotAccepting;
            break;
        case WriteRefusal::kDenied:
            message = kDenied;
            break;
        case WriteRefusal::kFull:
            message = kFull;
            break;
    }
    ShowMessage(
        owner,
        WithValues(ResourceText(message), {QString::fromUtf8(CDbSession::LastErrorText().c_str())}),
        MessageButtons::kOk, MessageIcon::kWarning);
}

void ShowWriteFailure(QWidget* owner, CGuardedWrite::Outcome outcome, int table_message) {
    switch (outcome) {
        case CGuardedWrite::Outcome::kNotSaved:
            if (ClassifyWriteRefusal(CDbSession::LastError()) == WriteRefusal::kNotAccepting) {
                ShowSaveFailure(owner, table_message);
                return;
            }
            ShowMessage(owner, WithSshNote(ResourceText(kLinkDown)), MessageButtons::kOk,
                        MessageIcon::kWarning);
            return;
        case CGuardedWrite::Outcome::kUnknown:
            ShowMessage(owner, WithSshNote(ResourceText(kOutcomeUnknown)), MessageButtons::kOk,
                        MessageIcon::kWarning);
            return;
        default:
            ShowSaveFailure(owner, table_message);
            return;
    }
}
