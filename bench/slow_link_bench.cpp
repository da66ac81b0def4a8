// The console over a slow link: a forwarder on loopback holds every piece of data for half the
// round trip in each direction, and each action of an operator's day is timed and its round trips
// counted, beside the budgets the console aims at. Then a statement that waits five seconds on the
// server, with the longest time the event loop went without turning meanwhile.
//   ./venlora.sh bench
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/login_dlg.h"
#include "articles/news_dlg.h"
#include "bench_support.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/interface_waiter.h"
#include "shell/list_model.h"
#include "shell/main_frame.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/report_list.h"
#include "shell/view_registry.h"
#include "support/delay_forwarder.h"

namespace {

constexpr int kNewsCommand = 32806;

// Lets the event loop run until the condition holds (or ten seconds have passed).
bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Report(const char* action, const CDelayForwarder::Counts& counts, double seconds,
            const char* budget) {
    std::printf("  %-30s %3d commands %3d round trips %2d new links %7.3f s   budget %s\n", action,
                counts.commands, counts.round_trips, counts.connections, seconds, budget);
}

CManageView* ActiveView(const CMainFrame& frame) {
    QMdiSubWindow* window = frame.Views()->activeSubWindow();
    return window != nullptr ? qobject_cast<CManageView*>(window->widget()) : nullptr;
}

int Lines(const CManageView& view) {
    return view.List()->Lines().rowCount();
}

// Waits for the view's refresh: the time its first line showed, and the time it was whole.
void WaitForLines(CManageView& view, const Stopwatch& watch, double& first, double& whole) {
    first = -1;
    RunUntil([&] {
        if (first < 0 && Lines(view) > 0) {
            first = watch.Seconds();
        }
        return !view.IsFilling();
    });
    whole = watch.Seconds();
    if (first < 0) {
        first = whole;
    }
}

void PressButton(QWidget* form, int id) {
    if (auto* button = FindControl<QPushButton>(form, id)) {
        button->click();
    }
}

// One pass of the operator's actions over a link of the given round trip.
bool RunActions(const BenchServer& server, CDelayForwarder& forwarder, int round_trip_ms) {
    std::printf("round trip %d ms:\n", round_trip_ms);
    forwarder.SetDelay(round_trip_ms / 2);
    CDbSession::Reset();
    forwarder.Take();

    CLoginDlg login;
    FindControl<QLineEdit>(&login, CLoginDlg::kUserId)->setText(QStringLiteral("bench"));
    FindControl<QLineEdit>(&login, CLoginDlg::kPasswordId)->setText(QStringLiteral("bench"));
    FindControl<QComboBox>(&login, CLoginDlg::kServerId)
        ->setCurrentText(QString::fromStdString(server.host));
    FindControl<QLineEdit>(&login, CLoginDlg::kPortId)->setText(QString::number(forwarder.Port()));
    login.setResult(QDialog::Rejected);
    Stopwatch login_watch;
    login.accept();
    const double login_seconds = login_watch.Seconds();
    if (login.result() != QDialog::Accepted) {
        std::fprintf(stderr, "the log-in failed\n");
        return false;
    }
    CMainFrame frame(OperatorPower(), IsPrivilegedOperator());
    frame.resize(1200, 800);
    frame.show();
    QApplication::processEvents();
    Report("log-in", forwarder.Take(), login_seconds, "2 after the handshakes");

    Stopwatch open_watch;
    frame.ExecuteCommand(kNewsCommand);
    CManageView* view = ActiveView(frame);
    if (view == nullptr) {
        std::fprintf(stderr, "the news view did not open\n");
        return false;
    }
    double first = 0;
    double whole = 0;
    WaitForLines(*view, open_watch, first, whole);
    Report("open the news view (1st line)", forwarder.Take(), first, "1 beyond the log-in");
    std::printf("  %-30s %d lines after %.3f s\n", "", Lines(*view), whole);

    Stopwatch refresh_watch;
    PressButton(view, 1009);
    WaitForLines(*view, refresh_watch, first, whole);
    Report("刷新 (first line)", forwarder.Take(), first, "1");

    // Open the editor and save it changed, then open it and save it untouched.
    for (const bool change : {true, false}) {
        view->List()->SelectRow(0);
        Stopwatch editor_watch;
        double open_seconds = 0;
        CDelayForwarder::Counts open_counts;
        Stopwatch save_watch;
        CModalRunner::Then([&](QDialog& dialog) {
            open_seconds = editor_watch.Seconds();
            open_counts = forwarder.Take();
            if (change) {
                auto* title = FindControl<QLineEdit>(&dialog, CNewsDlg::kTitleId);
                title->setText(title->text() + QStringLiteral("（改）"));
            }
            save_watch = Stopwatch();
            PressButton(&dialog, 1);
        });
        PressButton(view, 1006);
        const double save_seconds = save_watch.Seconds();
        Report("open an editor", open_counts, open_seconds, "1");
        Report(change ? "save a changed row" : "untouched save", forwarder.Take(), save_seconds,
               change ? "1" : "1 or none");
    }

    view->List()->SelectRow(0);
    CMessageScript::Answer(MessageAnswer::kYes);
    Stopwatch delete_watch;
    PressButton(view, 1007);
    Report("delete a row", forwarder.Take(), delete_watch.Seconds(), "2");
    if (!CMessageScript::Shown().empty()) {
        for (const MessageRequest& shown : CMessageScript::Shown()) {
            if (shown.icon == MessageIcon::kWarning) {
                std::printf("  (message: %s)\n", shown.text.toStdString().c_str());
            }
        }
        CMessageScript::Shown().clear();
    }
    frame.CloseAllViews();
    return true;
}

// The longest time the event loop went without turning while a statement waited on the server.
double LongestStallWhileWaiting(CDelayForwarder& forwarder, int round_trip_ms, double& waited) {
    forwarder.SetDelay(round_trip_ms / 2);
    CDbSession::Current();
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    QTimer beat;
    beat.setInterval(1);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (last >= 0) {
            longest = std::max(longest, now - last);
        }
        last = now;
    });
    clock.start();
    beat.start();
    // The beat is measured from its first turn inside the wait.
    Stopwatch watch;
    CDbResult result = CDbSession::Current().Query(u"select sleep(5) as held");
    CRecord row;
    result.FillNext(row);
    waited = watch.Seconds();
    beat.stop();
    return static_cast<double>(longest);
}

}  // namespace

int main(int argc, char* argv[]) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const BenchServer server = BenchServer::FromEnvironment();
    const std::u16string database = u"venlora_slow_link_bench";
    if (!server.CreateDatabase(database)) {
        std::fprintf(stderr, "cannot create the benchmark database\n");
        return 1;
    }
    {
        auto db = server.Connect(database);
        if (!FillNews(*db, 2000) ||
            !db->Execute(u"insert into users (name, password, sex, email, color, regtime, regip, "
                         u"power, websitename, websiteurl, websiteemail, signature, forum_uid) "
                         u"values ('bench', 'bench', 'M', 'bench@zavu.example.com', -16777216, "
                         u"now(), '127.0.0.1', -1, 'Zavu', 'http://127.0.0.1/', "
                         u"'bench@zavu.example.com', '', 0)")) {
            std::fprintf(stderr, "filling failed\n");
            return 1;
        }
    }
    const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                         ("venlora-slow-link-bench-" + std::to_string(getpid()));
    {
        CSettings settings(config);
        settings.WriteText("DatabaseName", database);
        settings.WriteText("DatabaseAccount", FromUtf8(server.account));
        settings.WriteText("DatabasePassword", FromUtf8(server.password));
        // In clear text, so that the forwarder can tell the commands apart.
        settings.WriteText("DatabaseTls", u"off");
    }
    setenv("VENLORA_CONFIG_DIR", config.c_str(), 1);

    QApplication app(argc, argv);
    CInterfaceWaiter::Install();
    RegisterAreaViews();
    CModalRunner::BeginScript();
    CMessageScript::Begin();
    CDelayForwarder forwarder(server.port, 25);
    std::printf(
        "commands: statements and pings the console sent (the round trips of an open "
        "link);\nround trips: every exchange, handshakes of new links included\n");
    int status = 0;
    for (const int round_trip : {50, 150}) {
        if (!RunActions(server, forwarder, round_trip)) {
            status = 1;
            break;
        }
    }
    if (status == 0) {
        double waited = 0;
        const double stall = LongestStallWhileWaiting(forwarder, 150, waited);
        std::printf(
            "a statement waiting %.1f s on the server (round trip 150 ms): longest "
            "event-loop stall %.0f ms (target at most 100 ms)\n",
            waited, stall);
    }
    CModalRunner::EndScript();
    CMessageScript::End();
    CDbSession::Reset();
    CInterfaceWaiter::Uninstall();
    std::filesystem::remove_all(config);
    return status;
}
