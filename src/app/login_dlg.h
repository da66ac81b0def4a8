#pragma once

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CDbConnection;
class CLoginSecret;
class CSettings;
class CSshTunnel;
class CTunnelWarmer;
struct CSshFailure;
struct CSshHostKeyOffer;
struct MessageRequest;

// Dialog 202: the administrator login. It closes with OK only after the operator check passed on
// a probe connection of its own; then the Operator is set, the session knows the server and port,
// and the login settings are written. A site reached through SSH has its tunnel started as soon
// as the dialog shows it (CTunnelWarmer).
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
    ~CLoginDlg() override;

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

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Starts the tunnel of the chosen site, when it is reached through SSH.
    void WarmTunnel();
    // Asks whether to trust the key a host offers and stores it when the operator does; true
    // when stored.
    bool AskAboutHostKey(CSshTunnel& tunnel, const CSshHostKeyOffer& offer);
    // The port typed: its digits alone, blanks round them aside, 1 to 65535; nothing otherwise.
    std::optional<unsigned> TypedPort() const;
    // Shows the fingerprint of the key an unknown SSH host offers and stores the key in
    // known_hosts when the operator trusts it; true when stored.
    bool AskToTrustHostKey(const std::shared_ptr<CSshTunnel>& tunnel);
    void FillFromSettings();
    // The sites of the deployment into the chooser, the remembered one chosen.
    void FillSites();
    // A site was chosen: its values are read from now on, and its server list shown.
    void ChooseSite(int index);
    void FillServers();
    // The server and port last used for the chosen site (its default server the first time).
    void ShowRememberedServer();
    void WriteSettings(const QString& user, const QString& server, unsigned port);
    // The upload account's password when the deployment leaves it to the log-in (an ftp or ftps
    // place, or an sftp one whose password is written empty): from the keyring, or asked.
    void ObtainUploadSecret();

    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* server_;
    QLineEdit* port_;
    QPushButton* login_;
    QComboBox* site_;
    QLabel* site_label_;
    QLabel* ssh_line_;
    // The secrets the deployment file does not hold.
    std::unique_ptr<CLoginSecret> database_secret_;
    std::unique_ptr<CLoginSecret> upload_secret_;
    CTunnelWarmer* tunnel_warmer_;
};
