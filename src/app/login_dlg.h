#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CDbConnection;
class CSettings;
class CSshTunnel;
struct CSshFailure;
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
    // The site chooser (shown when the deployment names sites) and the line that says the site
    // is reached through SSH.
    static constexpr int kSiteId = 1015;
    static constexpr int kSshLineId = 1016;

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
    // What a failed SSH tunnel tells the operator: its cause, with the host (and for a changed
    // host key both fingerprints); ssh's own lines go to the details.
    static MessageRequest TunnelRefusal(const CSshFailure& failure);

  private:
    // The port typed: its digits alone, blanks round them aside, 1 to 65535; nothing otherwise.
    std::optional<unsigned> TypedPort() const;
    // Shows the fingerprint of the key an unknown SSH host offers and stores the key in
    // known_hosts when the operator trusts it; true when stored.
    bool AskToTrustHostKey(CSshTunnel& tunnel);
    void FillFromSettings();
    // The sites of the deployment into the chooser, the remembered one chosen.
    void FillSites();
    // A site was chosen: its values are read from now on, and its server list shown.
    void ChooseSite(int index);
    void FillServers();
    // The server and port last used for the chosen site (its default server the first time).
    void ShowRememberedServer();
    void WriteSettings(const QString& user, const QString& server, unsigned port);

    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* server_;
    QLineEdit* port_;
    QPushButton* login_;
    QComboBox* site_;
    QLabel* site_label_;
    QLabel* ssh_line_;
};
