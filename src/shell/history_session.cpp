#include "shell/history_session.h"

#include <QApplication>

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
    if (CDbSession::Port() != 0) {
        server += u":" + IntToText(CDbSession::Port());
    }
    CHistoryRecorder::Start(
        {Operator().GetString(u"name"), server, CSettings().ReadText("DatabaseName").value_or(u"")},
        file);
    CHistoryRecorder::SetFailureReporter([](const std::string& reason) {
        ShowMessage(QApplication::activeWindow(),
                    WithValues(ResourceText(kWriteFailed), {QString::fromStdString(reason)}),
                    MessageButtons::kOk, MessageIcon::kWarning);
    });
}
