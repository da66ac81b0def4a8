#include "app/application.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/account_install.h"
#include "app/ask_pass.h"
#include "app/idle_lock.h"
#include "app/login_dlg.h"
#include "data/background_job.h"
#include "data/change_history.h"
#include "data/db_session.h"
#include "data/draft_folder.h"
#include "data/draft_writer.h"
#include "data/history_recorder.h"
#include "data/secret_store.h"
#include "data/settings.h"
#include "data/ssh_tunnel.h"
#include "shell/draft_list_dlg.h"
#include "shell/draft_session.h"
#include "shell/history_session.h"
#include "shell/html_preview_dlg.h"
#include "shell/interface_waiter.h"
#include "shell/keyring_store.h"
#include "shell/main_frame.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/program_identity.h"
#include "shell/qt_text.h"
#include "shell/view_registry.h"

namespace {

constexpr int kHelpText = 2500;
constexpr int kUnknownOption = 2499;
constexpr int kNoDeployment = 407;
constexpr int kNoDeploymentLine = 408;

// The main window of one log-in, shown where it was last left; its event loop's exit code, and
// whether the operator chose to log in again.
int RunMainWindow(bool& log_in_again) {
    StartChangeHistory(CChangeHistory::DefaultFile());
    StartEditDrafts();
    CMainFrame frame(OperatorPower(), IsPrivilegedOperator());
    // The default placement: the work area less 100 pixels on every side, read over by the
    // stored one.
    WindowPlacement placement;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry().adjusted(100, 100, -100, -100);
        placement.left = work.left();
        placement.top = work.top();
        placement.right = work.right() + 1;
        placement.bottom = work.bottom() + 1;
        frame.resize(work.size());
    }
    const bool stored = CSettings().ReadPlacement("MainFrame", placement);
    frame.ShowWithPlacement(stored ? &placement : nullptr);
    // Left without input for the deployment's time, the window locks.
    const CIdleLock idle_lock(&frame, CIdleLock::IdleTime(CSettings()));
    // What a console before this one left unsaved is offered once the window is there.
    QTimer::singleShot(0, &frame, [&frame] { CDraftListDlg::OfferLeftBehind(&frame); });
    const int code = QApplication::exec();
    log_in_again = frame.LogInAgainChosen();
    return code;
}

}  // namespace

bool FindDeployment() {
    const std::filesystem::path file = CSettings().DeploymentFile();
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        return true;
    }
    const QString path = QString::fromStdString(file.string());
    std::cerr << WithValues(ResourceText(kNoDeploymentLine), {path}).toStdString() << '\n';
    ShowMessage(nullptr, WithValues(ResourceText(kNoDeployment), {path}), MessageButtons::kOk,
                MessageIcon::kWarning);
    return false;
}

int RunSessions() {
    for (;;) {
        {
            CLoginDlg login;
            if (login.exec() != QDialog::Accepted) {
                return 0;
            }
        }
        bool log_in_again = false;
        const int code = RunMainWindow(log_in_again);
        if (!log_in_again) {
            return code;
        }
        // The next log-in starts from nothing, as a program just started does: no link, no
        // history recorded for the operator before.
        CHistoryRecorder::Stop();
        CDraftFolder::SetCurrent(std::nullopt);
        CDbSession::Reset();
    }
}

int RunApplication(int& argc, char** argv) {
    // Run by ssh to ask for a passphrase: nothing else of the console starts.
    if (IsAskPassRun()) {
        return RunAskPass(argc, argv);
    }
    // Answered before any window system is needed: they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << ProgramNameAndVersion().toStdString() << '\n';
            return 0;
        }
        if (std::strcmp(argv[i], "--install-accounts") == 0) {
            return RunAccountInstall(argc, argv, i);
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::cout << ResourceText(kHelpText).toStdString() << std::flush;
            return 0;
        }
    }
    PrepareHtmlPreview();
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of the command line: what is
    // left is no option of anyone's.
    if (argc > 1) {
        std::cerr << WithValues(ResourceText(kUnknownOption), {QString::fromLocal8Bit(argv[1])})
                         .toStdString()
                  << '\n';
        return 2;
    }
    SetUpProgramIdentity(app);
    CSecretStore::Install(std::make_unique<CKeyringStore>());
    // ssh asks for key passphrases and passwords through the console itself.
    CSshTunnel::SetAskPassProgram(QCoreApplication::applicationFilePath().toStdString());
    // No statement or site call holds the window from here on, the login's included.
    CInterfaceWaiter::Install();
    RegisterAreaViews();

    const int code = FindDeployment() ? RunSessions() : 1;
    CDbSession::Reset();
    CInterfaceWaiter::Uninstall();
    // Kills of cancelled statements and cancelled connects end on their own threads.
    CBackgroundJob::WaitForAll();
    CDraftWriter::WaitUntilIdle();
    CSshTunnel::StopAll();
    CSecretStore::Install(nullptr);
    return code;
}
