#pragma once

#include <QMainWindow>

#include <functional>
#include <vector>

#include "data/window_placement.h"
#include "shell/menu_tree.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QActionGroup;
class QMenu;
class CManageView;

// The main window: a multiple-document frame whose only content is the management views that its
// menu opens. The menu is built once from menu 128 and pruned for the logged-in administrator; a
// window menu lists the open views and arranges them. A status line shows the session (server,
// database, operator), the state of its connection and how the link is protected, and a wait
// cursor shows while a statement or a transfer blocks.
class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    enum Command {
        kUsers = 32777,
        kChangePassword = 32773,
        kLogInAgain = 32775,
        kExit = 57665,
        kRegistrations = 32823,
        kAbout = 57664,
    };

    CMainFrame(std::uint32_t power, bool privileged, QWidget* parent = nullptr);
    ~CMainFrame() override;

    void ExecuteCommand(int command);
    // Shows a started view in a new child window; returns the window.
    QMdiSubWindow* OpenView(std::unique_ptr<CManageView> view);
    QMdiArea* Views() const { return views_; }
    QMenu* WindowMenu() const { return window_menu_; }
    // The status line's texts: the session, the state of the connection, and the protection of
    // the open link (its TLS cipher, or that it is not encrypted; empty while no link is open).
    QString SessionText() const;
    QString LinkText() const;
    QString ProtectionText() const;
    const CMenuTree& Menu() const { return menu_; }
    // Closes every view, or none: each view holding unsaved work is asked first, and one answer
    // that keeps it leaves every view as it was. True when no view is left.
    bool CloseAllViews();

    // Applies a stored placement as start-up does; without one the window shows normally.
    void ShowWithPlacement(const WindowPlacement* placement);
    WindowPlacement CurrentPlacement() const;

    // True once "log in again" closed the window: the program shows the login dialog again
    // instead of ending.
    bool LogInAgainChosen() const { return log_in_again_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenu();
    void BuildWindowMenu();
    void FillWindowMenu();
    // 平铺: the views side by side in a grid inside the workspace. When their smallest sizes do
    // not let them all fit, they overlap rather than reach past its edges.
    void TileViews();
    // Moves a view that reaches past the workspace's right or bottom edge back inside it.
    void FitIntoWorkspace(QMdiSubWindow* window) const;
    void BuildStatusLine();
    void ShowLinkState(int state);
    void ShowProtection(bool link_open);
    void WarnOfClearText(const QString& host);

    CMenuTree menu_;
    QMdiArea* views_;
    QMenu* window_menu_ = nullptr;
    std::vector<QAction*> window_actions_;
    QActionGroup* window_list_ = nullptr;
    QLabel* session_line_ = nullptr;
    QLabel* link_line_ = nullptr;
    QLabel* protection_line_ = nullptr;
    // A clear-text link to another machine is warned of once per log-in.
    bool clear_text_warned_ = false;
    bool placement_saved_ = false;
    bool log_in_again_ = false;
};
