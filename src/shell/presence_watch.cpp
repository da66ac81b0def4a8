#include "shell/presence_watch.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimeZone>

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "data/background_job.h"
#include "data/db_connection.h"
#include "data/edit_presence.h"
#include "data/history_recorder.h"
#include "data/process_state.h"
#include "data/utf.h"
#include "shell/operator.h"
#include "shell/qt_text.h"

namespace {

constexpr int kEditingString = 5200;
constexpr int kSeparatorString = 5201;

// One open editor of this console, unique among every console of every computer.
std::u16string NewEditorId() {
    static std::atomic<unsigned> counter{0};
    const pid_t self = ::getpid();
    return CHistoryRecorder::MachineName().substr(0, 60) + u"-" + IntToText(self) + u"-" +
           IntToText(static_cast<std::int64_t>(ProcessStartTicks(self) % 1000000000ull)) + u"-" +
           IntToText(++counter);
}

// "hh:mm" in the computer's zone of a server time in UTC.
QString TimeOfDay(const std::u16string& utc) {
    QDateTime time = QDateTime::fromString(ToQString(utc), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid()) {
        return ToQString(utc);
    }
    time.setTimeZone(QTimeZone::utc());
    return time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

}  // namespace

// What the editor and its jobs share: the connection and the line, used by one job at a time.
struct CPresenceWatch::State {
    CDbLogin login;
    CEditPresence::Mine mine;
    std::unique_ptr<CDbConnection> db;
    std::unique_ptr<CEditPresence> presence;

    std::mutex mutex;
    // The others as the last renewal found them; nothing when it could not ask.
    std::optional<std::vector<CEditPresence::Editor>> others;

    CEditPresence* Ready() {
        if (!db) {
            db = login.Open();
            presence = std::make_unique<CEditPresence>(*db);
        } else if (!db->IsConnected()) {
            db->Reconnect();
        }
        return db->IsConnected() ? presence.get() : nullptr;
    }
};

CPresenceWatch::CPresenceWatch(QLabel* label, std::u16string table, std::u16string key,
                               CDbLogin login)
    : QObject(label), label_(label), state_(std::make_shared<State>()) {
    state_->login = std::move(login);
    state_->mine =
        CEditPresence::Mine{NewEditorId(), std::move(table), std::move(key),
                            Operator().GetString(u"name"), CHistoryRecorder::MachineName()};
    timer_.setInterval(CEditPresence::kRenewSeconds * 1000);
    connect(&timer_, &QTimer::timeout, this, &CPresenceWatch::Renew);
    timer_.start();
    Renew();
}

CPresenceWatch::~CPresenceWatch() {
    timer_.stop();
    if (job_) {
        job_->SetOnDone({});
    }
    // The line goes when the editor does; after a renewal still under way, on the same link.
    std::shared_ptr<State> state = state_;
    std::shared_ptr<CBackgroundJob> running = job_;
    CBackgroundJob::Start([state, running] {
        if (running) {
            running->WaitFor(60000);
        }
        if (state->presence && state->db->IsConnected()) {
            state->presence->Withdraw(state->mine);
        }
        state->presence.reset();
        state->db.reset();
    });
}

QString CPresenceWatch::Text() const {
    return label_ ? label_->text() : QString();
}

void CPresenceWatch::Renew() {
    // One renewal at a time: a slow server is not asked twice.
    if (job_ && !job_->Done()) {
        return;
    }
    std::shared_ptr<State> state = state_;
    job_ = CBackgroundJob::Start([state] {
        std::optional<std::vector<CEditPresence::Editor>> others;
        if (CEditPresence* presence = state->Ready()) {
            if (presence->Announce(state->mine)) {
                others = presence->Others(state->mine);
            }
        }
        const std::lock_guard<std::mutex> guard(state->mutex);
        state->others = std::move(others);
    });
    QPointer<CPresenceWatch> self(this);
    const auto tell = [self, state] {
        QMetaObject::invokeMethod(
            qApp,
            [self, state] {
                if (!self) {
                    return;
                }
                std::optional<std::vector<CEditPresence::Editor>> others;
                {
                    const std::lock_guard<std::mutex> guard(state->mutex);
                    others = state->others;
                }
                if (!others) {
                    return;
                }
                QString text;
                for (const CEditPresence::Editor& editor : *others) {
                    if (!text.isEmpty()) {
                        text += ResourceText(kSeparatorString);
                    }
                    text += WithValues(ResourceText(kEditingString),
                                       {ToQString(editor.operator_name), TimeOfDay(editor.since)});
                }
                self->Show(text);
            },
            Qt::QueuedConnection);
    };
    if (!job_->SetOnDone(tell)) {
        // It ended before it could be told to tell.
        tell();
    }
}

void CPresenceWatch::Show(const QString& text) {
    if (!label_) {
        return;
    }
    label_->setText(text);
    label_->setVisible(!text.isEmpty());
}
