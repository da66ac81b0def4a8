#include "shell/main_frame.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/busy_scope.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/statement_waiter.h"
#include "shell/about_dlg.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "shell/unavailable_control.h"
#include "shell/view_registry.h"

namespace {

constexpr int kWindowMenu = 327;
constexpr int kCascade = 328;
constexpr int kTile = 329;
constexpr int kCloseView = 330;
constexpr int kCloseAllViews = 331;
constexpr int kNextView = 332;
constexpr int kPreviousView = 333;
constexpr int kSessionLine = 334;
constexpr int kThroughSsh = 4000;
constexpr int kCaptionWithSite = 4013;
constexpr int kSiteOnStatusLine = 4014;
constexpr int kConnected = 335;
constexpr int kConnecting = 336;
constexpr int kLost = 337;
constexpr int kIdle = 338;
constexpr int kClearText = 405;
constexpr int kClearTextWarning = 406;

// A label of the status line takes a text only when it differs: the line is brought up to date
// each time the event loop is about to wait, and a label given a text repaints, which wakes the
// loop again (a console left showing a lost link would repaint for ever).
void ShowOnLine(QLabel* label, const QString& text) {
    if (label->text() != text) {
        label->setText(text);
    }
}

}  // namespace

CMainFrame::CMainFrame(std::uint32_t power, bool privileged, QWidget* parent)
    : QMainWindow(parent), menu_(CMenuTree::MainMenu()), views_(new QMdiArea(this)) {
    // Several sites: the caption names the one this window works on.
    const std::u16string site = CSettings::ChosenSite();
    setWindowTitle(site.empty() ? ResourceText(128)
                                : WithValues(ResourceText(kCaptionWithSite),
                                             {ResourceText(128), ToQString(site)}));
    setCentralWidget(views_);
    views_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    views_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Pruning comes before BuildMenu because the tree is turned into actions only once, and
    // because accelerators are checked against the pruned tree. An entry removed later would keep
    // its action and its key.
    PruneMenu(menu_, power, privileged);
    BuildMenu();
    BuildStatusLine();
    // Each time the event loop is about to wait, a connection quiet for too long is released;
    // the status line then shows what the connection is doing.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // The loop also turns while a statement waits: its link is not to be looked at.
            if (CStatementWaiter::Busy()) {
                return;
            }
            CDbSession::OnIdle();
            ShowLinkState(static_cast<int>(CDbSession::State()));
        });
    }
    // A statement or a transfer blocks the interface: the cursor says so.
    CBusyScope::SetListener([](bool busy) {
        if (busy) {
            // Qt keeps override cursors on a stack, so each busy report needs one matching report
            // of the end. Two pushes with one restore would leave the wait cursor standing.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    });
}

CMainFrame::~CMainFrame() {
    // The views close after this part of the window is gone: nothing may call back into it.
    views_->disconnect(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        dispatcher->disconnect(this);
    }
    CBusyScope::SetListener({});
    // The observer holds this and writes to link_line_. Left in place, it would reach a destroyed
    // window at the next change of state. The busy listener above holds no pointer to the window.
    CDbSession::SetLinkObserver({});
}

void CMainFrame::BuildStatusLine() {
    session_line_ = new QLabel(SessionText(), this);
    link_line_ = new QLabel(this);
    protection_line_ = new QLabel(this);
    statusBar()->addWidget(session_line_, 1);
    statusBar()->addPermanentWidget(link_line_);
    statusBar()->addPermanentWidget(protection_line_);
    ShowLinkState(static_cast<int>(CDbSession::State()));
    CDbSession::SetLinkObserver([this](CDbSession::LinkState state) {
        ShowLinkState(static_cast<int>(state));
        // The interface is blocked while the connection is made: paint the news at once.
        link_line_->repaint();
    });
}

QString CMainFrame::SessionText() const {
    // Of a site's several servers, the one the link goes to now.
    const QString server = ToQString(CDbSession::ServerInUse());
    const QString database = ToQString(CSettings().ReadText("DatabaseName").value_or(u""));
    const QString name = ToQString(Operator().GetString(u"name"));
    QString line = WithValues(ResourceText(kSessionLine), {server, database, name});
    // The same wide space as between the parts of string 334.
    const QChar gap(0x3000);
    if (const std::u16string site = CSettings::ChosenSite(); !site.empty()) {
        line = WithValues(ResourceText(kSiteOnStatusLine), {ToQString(site)}) + gap + line;
    }
    if (const auto ssh_host = CSettings().ReadText("SshHost"); ssh_host && !ssh_host->empty()) {
        line += gap + WithValues(ResourceText(kThroughSsh), {ToQString(*ssh_host)});
    }
    return line;
}

QString CMainFrame::LinkText() const {
    return link_line_ != nullptr ? link_line_->text() : QString();
}

QString CMainFrame::ProtectionText() const {
    return protection_line_ != nullptr ? protection_line_->text() : QString();
}

void CMainFrame::ShowProtection(bool link_open) {
    const std::optional<CLinkProtection> protection = CDbSession::Protection();
    if (!protection) {
        ShowOnLine(protection_line_, QString());
        return;
    }
    // Said of an open link only: with none open (idle, being made) there is nothing to protect.
    ShowOnLine(protection_line_, !link_open ? QString()
                                 : protection->Encrypted()
                                     ? QString::fromStdString(protection->cipher)
                                     : ResourceText(kClearText));
    if (protection->Exposed() && !clear_text_warned_) {
        clear_text_warned_ = true;
        // Said once the operation under way is over: the link is often opened in its midst.
        const QString host = ToQString(protection->host);
        QTimer::singleShot(0, this, [this, host] { WarnOfClearText(host); });
    }
}

// Shows the message once no statement waits. While one does, it puts itself off by 100 ms and
// tries again, as often as needed, so a statement that goes on for 250 ms is followed by the
// message on the third retry.
void CMainFrame::WarnOfClearText(const QString& host) {
    if (CStatementWaiter::Busy()) {
        QTimer::singleShot(100, this, [this, host] { WarnOfClearText(host); });
        return;
    }
    ShowMessage(this, WithValues(ResourceText(kClearTextWarning), {host}), MessageButtons::kOk,
                MessageIcon::kWarning);
}

void CMainFrame::ShowLinkState(int state) {
    int text = kIdle;
    switch (static_cast<CDbSession::LinkState>(state)) {
        case CDbSession::LinkState::kIdle:
            text = kIdle;
            break;
        case CDbSession::LinkState::kConnecting:
            text = kConnecting;
            break;
        case CDbSession::LinkState::kConnected:
            text = kConnected;
            break;
        case CDbSession::LinkState::kLost:
            text = kLost;
            break;
    }
    ShowOnLine(link_line_, ResourceText(text));
    // A link that moved to another of the site's servers names it.
    if (static_cast<CDbSession::LinkState>(state) == CDbSession::LinkState::kConnected &&
        session_line_ != nullptr) {
        ShowOnLine(session_line_, SessionText());
    }
    ShowProtection(static_cast<CDbSession::LinkState>(state) == CDbSession::LinkState::kConnected);
}

void CMainFrame::BuildMenu() {
    QMenu* menu = nullptr;
    for (const MenuEntry& entry : menu_.Entries()) {
        menu = menuBar()->addMenu(ToQString(entry.text));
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
            if (command == kRegistrations) {
                // No view serves registrations: the entry keeps its place, disabled.
                MarkUnavailable(action);
                menu->setToolTipsVisible(true);
            }
        }
    }
    BuildWindowMenu();
    // The window menu goes before the last entry, help.
    if (menu != nullptr) {
        menuBar()->insertMenu(menu->menuAction(), window_menu_);
    } else {
        menuBar()->addMenu(window_menu_);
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

void CMainFrame::BuildWindowMenu() {
    window_menu_ = new QMenu(ResourceText(kWindowMenu), this);
    const auto add = [this](int text, const QKeySequence& keys, auto slot) {
        QAction* action = window_menu_->addAction(ResourceText(text));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, views_, slot);
        // Also on the frame itself, so the keys work while the menu is closed.
        addAction(action);
        window_actions_.push_back(action);
    };
    add(kCascade, {}, &QMdiArea::cascadeSubWindows);
    add(kTile, {}, &QMdiArea::tileSubWindows);
    // Tile arranges the views inside the workspace, never wider or taller than it.
    QAction* tile = window_actions_.back();
    // The helper has tied the new action to QMdiArea::tileSubWindows. That tie is cut first, or
    // one trigger would run Qt's tiling and then TileViews.
    disconnect(tile, &QAction::triggered, views_, nullptr);
    connect(tile, &QAction::triggered, this, &CMainFrame::TileViews);
    window_menu_->addSeparator();
    add(kNextView, QKeySequence(QStringLiteral("Ctrl+Tab")), &QMdiArea::activateNextSubWindow);
    add(kPreviousView, QKeySequence(QStringLiteral("Ctrl+Shift+Tab")),
        &QMdiArea::activatePreviousSubWindow);
    add(kCloseView, QKeySequence(QStringLiteral("Ctrl+F4")), &QMdiArea::closeActiveSubWindow);
    QAction* close_all = window_menu_->addAction(ResourceText(kCloseAllViews));
    connect(close_all, &QAction::triggered, this, &CMainFrame::CloseAllViews);
    window_actions_.push_back(close_all);
    connect(window_menu_, &QMenu::aboutToShow, this, &CMainFrame::FillWindowMenu);
    FillWindowMenu();
    connect(views_, &QMdiArea::subWindowActivated, this, &CMainFrame::FillWindowMenu);
}

void CMainFrame::TileViews() {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : views_->subWindowList()) {
        if (window->isVisible() && !window->isMinimized()) {
            windows.append(window);
        }
    }
    if (windows.isEmpty()) {
        return;
    }
    const QSize area = views_->viewport()->size();
    // Starts as an invalid size of -1 by -1. expandedTo keeps the larger value of each side, so
    // 300 by 200 and 250 by 400 give 300 by 400.
    QSize least;
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized()) {
            window->showNormal();
        }
        least = least.expandedTo(window->minimumSize());
    }
    const int count = static_cast<int>(windows.size());
    // Division rounded up: 5 views in 3 columns give (5 + 2) / 3 = 2 rows.
    const auto rows_for = [count](int columns) { return (count + columns - 1) / columns; };
    // The grid Qt's own tiling would choose when every view fits its cell; else the grid with
    // the most columns the views' widths allow, the rows then overlapping.
    int columns = 0;
    const int square = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    // Larger than any real distance from square, so the first grid that fits is taken and later
    // ones must be nearer. Take 5 views, square 3, an area of 1000 by 600 and a least size of 400
    // by 150: 1 column fails at 120 high, 2 fit, 3 fail at 333 wide, so 2 is chosen.
    int best = count + 1;
    for (int c = 1; c <= count; ++c) {
        const bool fits =
            least.width() <= area.width() / c && least.height() <= area.height() / rows_for(c);
        if (fits && std::abs(c - square) < best) {
            best = std::abs(c - square);
            columns = c;
        }
    }
    if (columns == 0) {
        // No grid holds every view. With an area 1000 wide and a least width of 400 this gives 2
        // columns; a view wider than the area still gives 1, and the upper bound keeps columns
        // from outnumbering the views.
        columns = std::clamp(least.width() > 0 ? area.width() / least.width() : count, 1, count);
    }
    const int rows = rows_for(columns);
    const int cell_width = area.width() / columns;
    const int cell_height = area.height() / rows;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        const QSize size = QSize(cell_width, cell_height).expandedTo(window->minimumSize());
        // A view larger than its cell is pulled back from the far edge, but never placed left of
        // 0. In height, with 600 for 3 rows and views 300 high, the tops would be 0, 200 and 400;
        // the last becomes 300 and the rows overlap.
        const int x =
            std::max(0, std::min((i % columns) * cell_width, area.width() - size.width()));
        const int y =
            std::max(0, std::min((i / columns) * cell_height, area.height() - size.height()));
        window->setGeometry(x, y, size.width(), size.height());
    }
}

void CMainFrame::FillWindowMenu() {
    // The list of open views follows the fixed commands; it is made anew each time. The old one
    // may be the sender of what asked for this, so it goes later.
    if (window_list_ != nullptr) {
        for (QAction* action : window_list_->actions()) {
            window_menu_->removeAction(action);
        }
        window_list_->deleteLater();
        window_list_ = nullptr;
    }
    const QList<QMdiSubWindow*> windows = views_->subWindowList();
    for (QAction* action : window_actions_) {
        action->setEnabled(!windows.isEmpty());
    }
    if (windows.isEmpty()) {
        return;
    }
    window_list_ = new QActionGroup(this);
    // As a child of the group the separator also belongs to it, so the next call removes it from
    // the menu along with the view entries.
    auto* separator = new QAction(window_list_);
    separator->setSeparator(true);
    window_menu_->addAction(separator);
    QMdiSubWindow* active = views_->activeSubWindow();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        // The first nine views get the digits 1 to 9 as menu keys; from the tenth on, where i is
        // 9, the title stands alone.
        const QString number = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QString();
        auto* action = new QAction(number + window->windowTitle(), window_list_);
        window_menu_->addAction(action);
        action->setCheckable(true);
        action->setChecked(window == active);
        connect(action, &QAction::triggered, views_,
                [this, window] { views_->setActiveSubWindow(window); });
    }
}

void CMainFrame::ExecuteCommand(int command) {
    switch (command) {
        case kLogInAgain:
            // The views are closed first: one that keeps unsaved work keeps this log-in. The
            // login dialog then shows in this same program, so whatever knows it by its process
            // (the demo's record of its console) still does.
            if (CloseAllViews()) {
                log_in_again_ = true;
                if (!close()) {
                    log_in_again_ = false;
                }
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
    if (CViewRegistry::RunAction(command, this)) {
        return;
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
    // The window menu's close command owns Ctrl+F4; the child window's own menu would make the
    // key ambiguous.
    if (QMenu* own = window->systemMenu()) {
        for (QAction* action : own->actions()) {
            action->setShortcuts({});
        }
    }
    window->setWindowTitle(form->Title());
    connect(form, &CManageView::CloseRequested, window, &QMdiSubWindow::close);
    window->adjustSize();
    window->setMinimumSize(window->minimumSizeHint());
    if (views_->isVisible()) {
        window->resize(
            window->size().boundedTo(views_->viewport()->size()).expandedTo(window->minimumSize()));
    }
    if (maximized) {
        setUpdatesEnabled(false);
        window->showMaximized();
        setUpdatesEnabled(true);
    } else {
        window->show();
        FitIntoWorkspace(window);
    }
    views_->setActiveSubWindow(window);
    return window;
}

void CMainFrame::FitIntoWorkspace(QMdiSubWindow* window) const {
    // A frame not yet shown has no workspace to speak of.
    if (!views_->isVisible()) {
        return;
    }
    const QSize room = views_->viewport()->size();
    const QSize size = window->size();
    const QPoint place(std::max(0, std::min(window->x(), room.width() - size.width())),
                       std::max(0, std::min(window->y(), room.height() - size.height())));
    if (place != window->pos()) {
        window->move(place);
    }
}

WindowPlacement CMainFrame::CurrentPlacement() const {
    WindowPlacement placement;
    // Minimised is tested first: Qt can hold both states at once, and a maximised window that was
    // then minimised is saved as minimised.
    placement.show_state = isMinimized()   ? WindowPlacement::kShowMinimized
                           : isMaximized() ? WindowPlacement::kShowMaximized
                                           : WindowPlacement::kShowNormal;
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    placement.left = normal.left();
    placement.top = normal.top();
    // Right and bottom are exclusive, unlike QRect::right. Left 100 and width 800 are stored as
    // 100 and 900, where QRect::right gives 899; ShowWithPlacement subtracts and gets 800 back.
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
    // An empty or reversed rectangle is passed over and the window keeps its own size. The
    // geometry is set before showMaximized so that restoring the window returns to it.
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

bool CMainFrame::CloseAllViews() {
    const QList<QMdiSubWindow*> windows = views_->subWindowList();
    for (QMdiSubWindow* window : windows) {
        auto* view = qobject_cast<CManageView*>(window->widget());
        if (view != nullptr && !view->MayClose()) {
            return false;
        }
    }
    for (QMdiSubWindow* window : windows) {
        if (auto* view = qobject_cast<CManageView*>(window->widget())) {
            // Every view has been asked by now; this records the consent before the close events
            // arrive, so that none asks a second time.
            view->AgreeToClose();
        }
    }
    views_->closeAllSubWindows();
    return views_->subWindowList().isEmpty();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A view that keeps unsaved work when asked keeps the program, and every other view, open.
    if (!CloseAllViews()) {
        event->ignore();
        return;
    }
    if (!placement_saved_) {
        // Written once, after the views have let the window go, so a refused close leaves the
        // stored placement alone and a second close event does not write it again.
        CSettings().WritePlacement("MainFrame", CurrentPlacement());
        placement_saved_ = true;
    }
    event->accept();
}
