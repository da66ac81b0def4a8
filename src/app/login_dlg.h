#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class CDbConnection;
class CSettings;
struct MessageRequest;

// Dialog 202: the administrator login. It closes with OK only after the operator check passed on
// a probe connection of its own; then the Operator is set, the session knows the server and port,
// and the login settings are written.
class CLoginDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kDialogId = 202;
    static constexpr int kUserId = 1013;
    static constexpr int kPasswordId = 1011;
    static constexpr int kServerId = 1012;
    static constexpr int kPortId = 1014;

    explicit CLoginDlg(QWidget* parent = nullptr);

    // The recent-server list after logging in to server, given the stored list and the default.
    static std::u16string RebuildRecentServers(const std::u16string& server,
                                               const std::u16string& stored,
                                               const std::u16string& default_server);

    void accept() override;

    // What a failed login tells the operator, from its probe connection: the server not
    // reached, no such database, the database account refused, no encrypted link, or (the probe
    // connected) the system's own message for a refused administrator. The client library's or
    // the server's own text goes to the details.
    static MessageRequest ConnectRefusal(const CDbConnection& probe);

  private:
    void FillFromSettings();
    void WriteSettings(const QString& user, const QString& server, unsigned port);

    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* server_;
    QLineEdit* port_;
    QPushButton* login_;
};
