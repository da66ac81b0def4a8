#include "shell/main_frame.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>

#include "admins/admin_records.h"
#include "shell/operator.h"
#include "admins/password_dlg.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "shell/about_dlg.h"
#include "shell/manage_view.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/view_registry.h"

namespace {

std::function<bool()>& Relauncher() {
    static std::function<bool()> relauncher = [] {
        return QProcess::startDetached(QCoreApplication::applicationFilePath(), {},
                                       QCoreApplication::applicationDirPath());
    };
    return relauncher;
}

}  // namespace

CMainFrame::CMainFrame(std::uint32_t power, bool privileged, QWidget* parent)
    : QMainWindow(parent), menu_(CMenuTree::MainMenu()), views_(new QMdiArea(this)) {
    setWindowTitle(ResourceText(128));
    setCentralWidget(views_);
    views_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    views_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PruneMenu(menu_, power, privileged);
    BuildMenu();
    // Each time the event loop is about to wait, a connection quiet for too long is released.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [] { CDbSession::OnIdle(); });
    }
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenu() {
    for (const MenuEntry& entry : menu_.Entries()) {
        QMenu* menu = menuBar()->addMenu(ToQString(entry.text));
        for (const MenuItem& item : entry.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(ToQString(item.text));
            action->setData(item.command);
            const int command = item.command;
            connect(action, &QAction::triggered, this,
                    [this, command] { ExecuteCommand(command); });
        }
    }
    for (const Accelerator& accelerator : menu_.Accelerators()) {
        if (!menu_.HasCommand(accelerator.command)) {
            continue;
        }
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(ToQString(accelerator.keys)));
        action->setShortcutContext(Qt::WindowShortcut);
        const int command = accelerator.command;
        connect(action, &QAction::triggered, this, [this, command] { ExecuteCommand(command); });
        addAction(action);
    }
}

void CMainFrame::ExecuteCommand(int command) {
    switch (command) {
        case kChangePassword: {
            CPasswordDlg dialog(Operator().GetInt(u"id"), false, this);
            CModalRunner::Run(dialog);
            return;
        }
        case kLogInAgain:
            if (Relauncher()()) {
                close();
            }
            return;
        case kExit:
            close();
            return;
        case kAbout: {
            CAboutDlg dialog(this);
            CModalRunner::Run(dialog);
            return;
        }
        case kRegistrations:
            return;
        default:
            break;
    }
    if (std::unique_ptr<CManageView> view = CViewRegistry::Create(command)) {
        OpenView(std::move(view));
    }
}

QMdiSubWindow* CMainFrame::OpenView(std::unique_ptr<CManageView> view) {
    QMdiSubWindow* active = views_->activeSubWindow();
    const bool maximized = active != nullptr && active->isMaximized();
    CManageView* form = view.get();
    form->Start();
    auto* window = views_->addSubWindow(view.release());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(form->Title());
    connect(form, &CManageView::CloseRequested, window, &QMdiSubWindow::close);
    window->adjustSize();
    window->setMinimumSize(window->size());
    if (maximized) {
        setUpdatesEnabled(false);
        window->showMaximized();
        setUpdatesEnabled(true);
    } else {
        window->show();
    }
    views_->setActiveSubWindow(window);
    return window;
}

void CMainFrame::SetRelauncher(std::function<bool()> relauncher) {
    Relauncher() = std::move(relauncher);
}

WindowPlacement CMainFrame::CurrentPlacement() const {
    WindowPlacement placement;
    placement.show_state = isMinimized()   ? WindowPlacement::kShowMinimized
                           : isMaximized() ? WindowPlacement::kShowMaximized
                                           : WindowPlacement::kShowNormal;
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return placement;
}

void CMainFrame::ShowWithPlacement(const WindowPlacement* placement) {
    if (placement == nullptr) {
        show();
        return;
    }
    const QRect normal(placement->left, placement->top, placement->right - placement->left,
                       placement->bottom - placement->top);
    if (normal.isValid()) {
        setGeometry(normal);
    }
    // Started normally: a window saved maximised comes back maximised; one saved minimised comes
    // back in the start-up mode.
    if (placement->show_state == WindowPlacement::kShowMaximized) {
        showMaximized();
    } else {
        showNormal();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!placement_saved_) {
        CSettings().WritePlacement("MainFrame", CurrentPlacement());
        placement_saved_ = true;
    }
    views_->closeAllSubWindows();
    event->accept();
}
