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
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/login_dlg.h"
#include "articles/news_dlg.h"
#include "bench_support.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/reader_link.h"
#include "data/settings.h"
#include "data/ssh_tunnel.h"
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
#include "support/ssh_server.h"

namespace {

// Passed to ExecuteCommand in RunActions, which afterwards expects a CManageView to be the active
// window and gives up if there is none.
constexpr int kNewsCommand = 32806;

// Lets the event loop run until the condition holds (or ten seconds have passed).
bool RunUntil(const std::function<bool()>& done) {
    // The condition is tested before the clock, so one that already holds returns true at once
    // without handling an event. After a time-out the caller gets false, and WaitForLines ignores
    // that: its figures then simply read about ten seconds.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) {
            return false;
        }
        // processEvents returns as soon as nothing is pending, so the sleep below keeps the loop
        // from spinning on a core. It also means a measured time can be a millisecond or so late.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// How an action went over the slow link, beside the round trips it truly needs: the trips it
// waited for, the time, and the time as a multiple of those needed trips.
struct Measured {
    const char* action;
    int needed;
    double seconds;
    CDelayForwarder::Counts slow;      // over the slow link (round trips)
    CDelayForwarder::Counts database;  // at the database (commands, new links)
};

// Over SSH the trips are the database's exchanges (and ssh's own, where it logs in): the SSH
// link's own count takes in ssh's window adjustments and keep-alives as well.
void Report(const Measured& m, int round_trip_ms, bool through_ssh) {
    const double limit = m.needed * round_trip_ms / 1000.0;
    const int trips = through_ssh ? m.database.round_trips : m.slow.round_trips;
    std::printf("  %-34s %3d trips %2d needed %7.3f s  ratio %5.2f   %2d commands %d new links",
                m.action, trips, m.needed, m.seconds, limit > 0 ? m.seconds / limit : 0.0,
                m.database.commands, m.database.connections);
    if (through_ssh) {
        std::printf("   (ssh link: %d)", m.slow.round_trips);
    }
    std::printf("\n");
}

// The slow link of a pass, and where the database's own commands are counted (the same
// forwarder when the console reaches the database directly; behind SSH the database's side of
// the tunnel, the slow link being the SSH one).
struct Links {
    CDelayForwarder& slow;
    CDelayForwarder& database;
    bool through_ssh;

    void Take() {
        slow.Take();
        if (&database != &slow) {
            database.Take();
        }
    }
    Measured Measure(const char* action, int needed, double seconds) {
        Measured m{action, needed, seconds, slow.Take(), {}};
        m.database = &database != &slow ? database.Take() : m.slow;
        return m;
    }
};

// Null both when no window is active and when the active one holds something other than a
// CManageView, so callers have one check to make.
CManageView* ActiveView(const CMainFrame& frame) {
    QMdiSubWindow* window = frame.Views()->activeSubWindow();
    return window != nullptr ? qobject_cast<CManageView*>(window->widget()) : nullptr;
}

int Lines(const CManageView& view) {
    return view.List()->Lines().rowCount();
}

// Waits for the view's refresh: the time its first line showed, and the time it was whole.
void WaitForLines(CManageView& view, const Stopwatch& watch, double& first, double& whole) {
    // -1 stands for "no line seen yet". The condition below looks at the lines before it asks
    // whether the view is still filling, and it runs at least once, so a view that finished before
    // the wait began still gets its first time.
    first = -1;
    RunUntil([&] {
        if (first < 0 && Lines(view) > 0) {
            first = watch.Seconds();
        }
        return !view.IsFilling();
    });
    // Taken after the wait, whether the view finished or the wait ran out. A list that stayed
    // empty has no first line, and its first time becomes the same as this one.
    whole = watch.Seconds();
    if (first < 0) {
        first = whole;
    }
}

void PressButton(QWidget* form, int id) {
    // click() runs the connected slots before it returns, so a button that opens a modal dialog
    // comes back only when that dialog is closed. The timings in RunActions rest on this. A
    // missing button is passed over silently.
    if (auto* button = FindControl<QPushButton>(form, id)) {
        button->click();
    }
}

// Lets the event loop run for a while, as an operator's typing does.
void RunFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Logs in through the dialog; open_ms is how long the dialog was open before 登录.
bool LogIn(const BenchServer& server, Links& links, int round_trip_ms, int open_ms,
           const char* action, int needed) {
    CLoginDlg login;
    FindControl<QLineEdit>(&login, CLoginDlg::kUserId)->setText(QStringLiteral("bench"));
    FindControl<QLineEdit>(&login, CLoginDlg::kPasswordId)->setText(QStringLiteral("bench"));
    FindControl<QComboBox>(&login, CLoginDlg::kServerId)
        ->setCurrentText(QString::fromStdString(server.host));
    FindControl<QLineEdit>(&login, CLoginDlg::kPortId)
        ->setText(QString::number(links.database.Port()));
    login.setResult(QDialog::Rejected);
    login.show();
    RunFor(open_ms);
    links.Take();
    Stopwatch login_watch;
    login.accept();
    const double login_seconds = login_watch.Seconds();
    if (login.result() != QDialog::Accepted) {
        std::fprintf(stderr, "the log-in failed\n");
        for (const MessageRequest& shown : CMessageScript::Shown()) {
            std::fprintf(stderr, "  %s\n%s\n", shown.text.toStdString().c_str(),
                         shown.details.toStdString().c_str());
        }
        return false;
    }
    Report(links.Measure(action, needed, login_seconds), round_trip_ms, links.through_ssh);
    return true;
}

// One pass of the operator's actions over a link of the given round trip.
bool RunActions(const BenchServer& server, Links& links, int round_trip_ms) {
    std::printf("round trip %d ms%s:\n", round_trip_ms,
                links.through_ssh ? ", through the console's SSH tunnel" : "");
    links.slow.SetDelay(round_trip_ms / 2);
    CDbSession::Reset();
    CSshTunnel::StopAll();
    links.Take();

    // Through SSH: the channel and the database's greeting, its log-in, the operator's row (ssh's
    // own log-in is over while the dialog is open; the set-up follows the row only where the
    // server's session needs it). Directly: the TCP handshake, the log-in, the operator's row.
    if (links.through_ssh) {
        // 登录 at once, as every log-in went before the tunnel started with the dialog.
        if (!LogIn(server, links, round_trip_ms, 0, "log-in, 登录 at once", 3)) {
            return false;
        }
        QApplication::processEvents();
        RunUntil([] { return !CReaderLink::Busy(); });
        CDbSession::Reset();
        CSshTunnel::StopAll();
        links.Take();
    }
    if (!LogIn(server, links, round_trip_ms, 2000,
               links.through_ssh ? "log-in, dialog open 2 s" : "log-in", 3)) {
        return false;
    }
    CMainFrame frame(OperatorPower(), IsPrivilegedOperator());
    frame.resize(1200, 800);
    frame.show();
    QApplication::processEvents();
    // The readers' link opens beside the log-in and what every editor needs is read on it:
    // ready a moment after the window shows, before an operator reaches the first menu.
    Stopwatch beside_watch;
    RunUntil([] { return !CReaderLink::Busy(); });
    std::printf("  %-34s %.3f s after the main window showed\n", "(reads ahead arrived)",
                beside_watch.Seconds());
    links.Take();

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
    Report(links.Measure("first list (1st line)", 1, first), round_trip_ms, links.through_ssh);
    std::printf("  %-34s %d lines after %.3f s\n", "", Lines(*view), whole);

    Stopwatch refresh_watch;
    PressButton(view, 1009);
    WaitForLines(*view, refresh_watch, first, whole);
    Report(links.Measure("刷新 (1st line)", 1, first), round_trip_ms, links.through_ssh);

    // Open the editor and save it changed, then open it and save it untouched.
    for (const bool change : {true, false}) {
        view->List()->SelectRow(0);
        Stopwatch editor_watch;
        Measured opened{};
        Stopwatch save_watch;
        CModalRunner::Then([&](QDialog& dialog) {
            opened = links.Measure(change ? "first editor" : "open an editor", 1,
                                   editor_watch.Seconds());
            if (change) {
                auto* title = FindControl<QLineEdit>(&dialog, CNewsDlg::kTitleId);
                title->setText(title->text() + QStringLiteral("（改）"));
            }
            save_watch = Stopwatch();
            PressButton(&dialog, 1);
        });
        PressButton(view, 1006);
        const double save_seconds = save_watch.Seconds();
        Report(opened, round_trip_ms, links.through_ssh);
        // An untouched save reads the row again (it may have changed meanwhile) and writes
        // nothing.
        Report(links.Measure(change ? "changed save" : "untouched save", 1, save_seconds),
               round_trip_ms, links.through_ssh);
    }

    view->List()->SelectRow(0);
    CMessageScript::Answer(MessageAnswer::kYes);
    Stopwatch delete_watch;
    PressButton(view, 1007);
    Report(links.Measure("delete a row", 1, delete_watch.Seconds()), round_trip_ms,
           links.through_ssh);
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
double LongestStallWhileWaiting(const BenchServer& server, CDelayForwarder& forwarder,
                                int round_trip_ms, double& waited) {
    forwarder.SetDelay(round_trip_ms / 2);
    CDbSession::SetServer(FromUtf8(server.host), forwarder.Port());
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

    // The console's own SSH tunnel to a private sshd of the benchmark's, reached through a
    // forwarder that holds the SSH link's data (the slow link then); sshd reaches the database
    // through a forwarder without delay, which counts its commands. ssh reads its configuration,
    // keys and known hosts from a home of the benchmark's.
    TestSshServer sshd;
    if (!sshd.Start()) {
        std::fprintf(stderr, "sshd did not start:\n%s\n", sshd.Log().c_str());
        return 1;
    }
    CDelayForwarder ssh_link(sshd.Port(), 25);
    CDelayForwarder behind_ssh(server.port, 0);
    const std::filesystem::path home = config / "home";
    std::filesystem::create_directories(home / ".ssh");
    {
        std::ofstream(home / ".ssh" / "config")
            << "Host venlora-bench\n  HostName 127.0.0.1\n  Port " << ssh_link.Port() << "\n  User "
            << sshd.User() << "\n  IdentityFile " << sshd.ClientKeyFile().string()
            << "\n  IdentitiesOnly yes\n";
        // The key as the forwarder's address shows it.
        const std::string line = sshd.KnownHostsLine();
        std::ofstream(home / ".ssh" / "known_hosts")
            << "[127.0.0.1]:" << ssh_link.Port() << line.substr(line.find(' ')) << "\n";
    }
    setenv("HOME", home.c_str(), 1);
    setenv("SSH_AUTH_SOCK", "", 1);

    QApplication app(argc, argv);
    CInterfaceWaiter::Install();
    RegisterAreaViews();
    CModalRunner::BeginScript();
    CMessageScript::Begin();
    CDelayForwarder forwarder(server.port, 25);
    std::printf(
        "trips: round trips over the slow link (every exchange, handshakes of new links "
        "included);\nneeded: the round trips the action truly needs one after another; ratio: "
        "the time over those;\ncommands: statements and pings the database received; new "
        "links: links opened to it\ntargets at 150 ms: log-in through SSH at most 0.5 s after "
        "登录 with the dialog open 2 s;\n  first list, first editor, changed save at most 1.2 x "
        "one round trip\n");
    int status = 0;
    // Through SSH or not: the site's settings the login dialog reads.
    const auto reach = [&config, &behind_ssh](bool through_ssh) {
        CSettings settings(config);
        settings.WriteText("SshHost", through_ssh ? u"venlora-bench" : u"");
        settings.WriteText("SshDatabaseAddress",
                           through_ssh ? u"127.0.0.1:" + IntToText(behind_ssh.Port()) : u"");
    };
    for (const int round_trip : {50, 150}) {
        Links direct{forwarder, forwarder, false};
        Links tunnelled{ssh_link, behind_ssh, true};
        reach(false);
        if (!RunActions(server, direct, round_trip)) {
            status = 1;
            break;
        }
        reach(true);
        const bool passed = RunActions(server, tunnelled, round_trip);
        reach(false);
        CDbSession::Reset();
        CSshTunnel::StopAll();
        if (!passed) {
            status = 1;
            break;
        }
    }
    if (status == 0) {
        double waited = 0;
        const double stall = LongestStallWhileWaiting(server, forwarder, 150, waited);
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
