#include "shell/link_words.h"

#include "data/db_login.h"
#include "data/db_session.h"
#include "data/ssh_tunnel.h"
#include "shell/qt_text.h"

namespace {

constexpr int kThroughSshNote = 4020;

}  // namespace

QString WithSshNote(const QString& message) {
    const CDbLogin login = CDbSession::Login();
    if (!login.options.tunnel) {
        return message;
    }
    return message + QStringLiteral("\r\n") +
           WithValues(ResourceText(kThroughSshNote),
                      {QString::fromStdString(login.options.tunnel->Target().shown)});
}
