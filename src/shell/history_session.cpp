/*
 * Describes the logged-in session (operator, server, database, machine) and starts the change
 * recorder with it. It reads Operator() and CDbSession, so the log-in has to come first.
 */
#include "shell/history_session.h"

#include <QApplication>

#include <utility>

#include "data/account_roles.h"
#include "data/db_session.h"
#include "data/history_recorder.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"

namespace {

constexpr int kWriteFailed = 377;

}  // namespace

void StartChangeHistory(const std::filesystem::path& file) {
    std::u16string server = CDbSession::ServerName();
    // Port 0 leaves the bare name; otherwise server "db1" with port 5000 is recorded as
    // "db1:5000".
    if (CDbSession::Port() != 0) {
        server += u":" + IntToText(CDbSession::Port());
    }
    const CSettings settings;
    CHistoryRecorder::Session session{Operator().GetString(u"name"), server,
                                      settings.ReadText("DatabaseName").value_or(u""),
                                      CHistoryRecorder::MachineName()};
    // On his own account only one who manages the administrators may remove old entries.
    session.prunes = !OperatorRoles() || CAccountRoles::ManagesUsers(*OperatorRoles());
    // A missing setting counts as 0, so the history goes into the file unless the deployment asks
    // otherwise.
    if (settings.ReadDword("SharedHistory").value_or(0) != 0) {
        CHistoryRecorder::StartShared(std::move(session), CDbSession::Login(), file);
    } else {
        CHistoryRecorder::Start(std::move(session), file);
    }
    // The box belongs to whichever window is active when the write fails.
    CHistoryRecorder::SetFailureReporter([](const std::string& reason) {
        ShowMessage(QApplication::activeWindow(),
                    WithValues(ResourceText(kWriteFailed), {QString::fromStdString(reason)}),
                    MessageButtons::kOk, MessageIcon::kWarning);
    });
}
