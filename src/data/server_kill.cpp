#include "data/server_kill.h"

#include <string>

#include "data/background_job.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/utf.h"

namespace {

// A server that answers at all answers a kill within this; one that does not is not waited for.
constexpr unsigned kKillTimeoutSeconds = 5;

}  // namespace

void KillOnServer(const CDbLogin& login, unsigned long thread_id) {
    if (thread_id == 0) {
        return;
    }
    CDbLogin short_login = login;
    short_login.options.connect_timeout_seconds = kKillTimeoutSeconds;
    short_login.options.read_timeout_seconds = kKillTimeoutSeconds;
    short_login.options.write_timeout_seconds = kKillTimeoutSeconds;
    short_login.options.resend_reads = false;
    CBackgroundJob::Start([short_login, thread_id] {
        const std::unique_ptr<CDbConnection> connection = short_login.Open();
        if (connection->IsConnected()) {
            // The connection, not just its statement: the link it ran on is given up anyway.
            connection->Execute(u"KILL CONNECTION " + FromUtf8(std::to_string(thread_id)));
        }
    });
}
