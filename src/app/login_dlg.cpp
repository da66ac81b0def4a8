#include "app/login_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>

#include "admins/admin_accounts.h"
#include "admins/admin_records.h"
#include "app/login_secret.h"
#include "app/tunnel_warmer.h"
#include "data/db_connection.h"
#include "data/db_login.h"
#include "data/db_session.h"
#include "data/reader_link.h"
#include "data/settings.h"
#include "data/ssh_tunnel.h"
#include "data/statement_waiter.h"
#include "data/text_split.h"
#include "data/utf.h"
#include "data/write_refusal.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "site/upload_place.h"

namespace {

// Counts the server just logged in to as well, so at most four older entries stay beside it.
constexpr std::size_t kMaxRecentServers = 5;

constexpr int kOperatorRefused = 137;
constexpr int kServerUnreachable = 400;
constexpr int kNoDatabase = 401;
constexpr int kAccountRefused = 402;
constexpr int kTlsFailed = 403;
constexpr int kConnectFailed = 404;
constexpr int kNodeNotReady = 409;
constexpr int kSshUnreachable = 4001;
constexpr int kSshAuthRefused = 4002;
constexpr int kSshHostKeyChanged = 4003;
constexpr int kSshForwardRefused = 4004;
constexpr int kSshDatabaseRefused = 4005;
constexpr int kSshBadSetting = 4006;
constexpr int kSshMissing = 4007;
constexpr int kSshFailed = 4008;
constexpr int kSshHostKeyQuestion = 4009;
constexpr int kSshHostKeyUnreadable = 4010;
constexpr int kSshHostKeyNotStored = 4011;
constexpr int kThroughSsh = 4000;
constexpr int kSiteLabel = 4012;
constexpr int kDatabaseSecretQuestion = 5000;
constexpr int kUploadSecretQuestion = 5001;
constexpr int kPortNotANumber = 5603;

// Used for server names, where a different case does not make a different server.
bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b) {
    return ToQString(a).compare(ToQString(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent)
    : QDialog(parent),
      user_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      server_(new QComboBox(this)),
      port_(new QLineEdit(this)),
      login_(new QPushButton(QStringLiteral("登录"), this)),
      site_(new QComboBox(this)),
      site_label_(new QLabel(ResourceText(kSiteLabel), this)),
      ssh_line_(new QLabel(this)),
      database_secret_(
          std::make_unique<CLoginSecret>(SecretKind::kDatabase, kDatabaseSecretQuestion)),
      upload_secret_(std::make_unique<CLoginSecret>(SecretKind::kUpload, kUploadSecretQuestion)),
      tunnel_warmer_(new CTunnelWarmer(
          [this](const std::shared_ptr<CSshTunnel>& tunnel, const CSshHostKeyOffer& offer) {
              // Trusted: ssh logs in now, while the operator types.
              if (AskAboutHostKey(*tunnel, offer)) {
                  tunnel_warmer_->Start(tunnel);
              }
          },
          this)) {
    setWindowTitle(ResourceText(128));
    SetControlId(user_, kUserId);
    SetControlId(password_, kPasswordId);
    SetControlId(server_, kServerId);
    SetControlId(port_, kPortId);
    SetControlId(login_, 1);
    SetControlId(site_, kSiteId);
    SetControlId(ssh_line_, kSshLineId);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(cancel, 2);
    password_->setEchoMode(QLineEdit::Password);
    server_->setEditable(true);
    server_->setInsertPolicy(QComboBox::NoInsert);
    login_->setDefault(true);
    connect(login_, &QPushButton::clicked, this, &CLoginDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CLoginDlg::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(site_label_, 0, 0);
    grid->addWidget(site_, 0, 1);
    const std::pair<const char16_t*, QWidget*> rows[] = {
        {u"用户：", user_}, {u"口令：", password_}, {u"服务器：", server_}, {u"端口：", port_}};
    int row = 1;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(ToQString(label), this), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->addWidget(ssh_line_, row, 1);
    grid->setColumnMinimumWidth(1, 220);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(login_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Tab follows the rows as drawn: the chooser was made after the fields it stands above.
    QWidget* const tab_order[] = {site_, user_, password_, server_, port_, login_, cancel};
    for (std::size_t at = 1; at < std::size(tab_order); ++at) {
        QWidget::setTabOrder(tab_order[at - 1], tab_order[at]);
    }

    FillSites();
    FillFromSettings();
    connect(site_, &QComboBox::currentIndexChanged, this, &CLoginDlg::ChooseSite);
}

CLoginDlg::~CLoginDlg() = default;

// Chooses a site in CSettings on every path. Without named sites the chooser and its label are
// hidden and the empty name is chosen; otherwise the choice is the site of the last login.
void CLoginDlg::FillSites() {
    const CSettings settings;
    const std::vector<std::u16string> sites = settings.Sites();
    site_->setVisible(!sites.empty());
    site_label_->setVisible(!sites.empty());
    if (sites.empty()) {
        CSettings::ChooseSite(u"");
        return;
    }
    for (const std::u16string& site : sites) {
        site_->addItem(ToQString(site));
    }
    const auto remembered =
        std::find(sites.begin(), sites.end(), settings.ReadText("LoginSite").value_or(u""));
    // A remembered site that is no longer in the list, or none remembered at all, falls back to
    // the first one.
    site_->setCurrentIndex(
        remembered == sites.end() ? 0 : static_cast<int>(remembered - sites.begin()));
    CSettings::ChooseSite(ToU16(site_->currentText()));
}

void CLoginDlg::ChooseSite(int index) {
    CSettings::ChooseSite(index >= 0 ? ToU16(site_->itemText(index)) : u"");
    // The other site's server would receive this site's database account and password.
    FillServers();
    ShowRememberedServer();
    if (isVisible()) {
        WarmTunnel();
    }
}

void CLoginDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WarmTunnel();
}

void CLoginDlg::WarmTunnel() {
    tunnel_warmer_->Start(CDbConnectOptions::FromSettings(CSettings()).tunnel);
}

void CLoginDlg::ShowRememberedServer() {
    const CSettings settings;
    std::optional<std::u16string> server =
        settings.ReadText(CSettings::ForChosenSite("LoginServer"));
    // A site's first login starts at the server the deployment names for it.
    if (!server && site_->count() > 0) {
        server = settings.ReadText("DefaultServer");
    }
    server_->setEditText(ToQString(server.value_or(u"")));
    port_->setText(
        QString::number(settings.ReadDword(CSettings::ForChosenSite("Port")).value_or(3306)));
}

void CLoginDlg::FillServers() {
    const CSettings settings;
    server_->clear();
    server_->addItem(ToQString(settings.ReadText("DefaultServer").value_or(u"")));
    for (const std::u16string& recent : SplitText(
             settings.ReadText(CSettings::ForChosenSite("RecentServer")).value_or(u""), u"\t")) {
        server_->addItem(ToQString(recent));
    }
    // A site behind SSH: the database is reached through the tunnel, not at the port.
    const std::u16string ssh_host = settings.ReadText("SshHost").value_or(u"");
    ssh_line_->setText(ssh_host.empty()
                           ? QString()
                           : WithValues(ResourceText(kThroughSsh), {ToQString(ssh_host)}));
    ssh_line_->setVisible(!ssh_host.empty());
    port_->setEnabled(ssh_host.empty());
}

void CLoginDlg::FillFromSettings() {
    const CSettings settings;
    FillServers();
    user_->setText(ToQString(settings.ReadText("LoginUserName").value_or(u"")));
    ShowRememberedServer();

    if (user_->text().isEmpty()) {
        user_->setFocus();
    } else if (password_->text().isEmpty()) {
        password_->setFocus();
    } else if (server_->currentText().isEmpty()) {
        server_->setFocus();
    } else {
        login_->setFocus();
    }
}

// Puts server at the front and keeps the older entries in order behind it, without repeats and up
// to kMaxRecentServers. With a, b, c, d, e stored, logging in to c gives c, a, b, d, e, and
// logging in to f gives f, a, b, c, d, where e drops out. The result is joined by tabs, the
// separator FillServers splits on.
std::u16string CLoginDlg::RebuildRecentServers(const std::u16string& server,
                                               const std::u16string& stored,
                                               const std::u16string& default_server) {
    // FillServers adds the default server by itself, so it needs no place among the recent ones
    // and the stored list is returned untouched.
    if (EqualIgnoringCase(server, default_server)) {
        return stored;
    }
    std::vector<std::u16string> list{server};
    for (const std::u16string& entry : SplitText(stored, u"\t")) {
        if (list.size() >= kMaxRecentServers) {
            break;
        }
        // An older list may still hold a server that has since become the default, so it is
        // dropped here too. The second test keeps the server placed at the front, or an entry
        // already taken, from appearing twice.
        if (EqualIgnoringCase(entry, default_server) ||
            std::find(list.begin(), list.end(), entry) != list.end()) {
            continue;
        }
        list.push_back(entry);
    }
    std::u16string joined;
    for (const std::u16string& entry : list) {
        if (!joined.empty()) {
            joined += u'\t';
        }
        joined += entry;
    }
    return joined;
}

std::optional<unsigned> CLoginDlg::TypedPort() const {
    // A typo such as "24x676" must not quietly connect to port 24: the port is its digits alone.
    const QString text = port_->text().trimmed();
    if (text.isEmpty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        })) {
        return std::nullopt;
    }
    const unsigned port = text.toUInt();
    if (port == 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

void CLoginDlg::accept() {
    const QString user = user_->text();
    const QString password = password_->text();
    const QString server = server_->currentText();
    // Through SSH the field cannot be typed into and is not used: it keeps the stored value.
    auto port = static_cast<unsigned>(ParseLeadingInt(ToU16(port_->text())));
    if (port_->isEnabled()) {
        const std::optional<unsigned> typed = TypedPort();
        if (!typed) {
            ShowMessage(this, WithValues(ResourceText(kPortNotANumber), {port_->text()}),
                        MessageButtons::kOk, MessageIcon::kWarning);
            port_->setFocus(Qt::OtherFocusReason);
            port_->selectAll();
            return;
        }
        port = *typed;
    }
    // From here on the login asks about the tunnel's host key itself.
    tunnel_warmer_->Hush();

    // The database account's password: the deployment file's, else the keyring's or typed.
    std::u16string database_password;
    bool password_obtained = false;
    {
        const CSettings settings;
        const std::u16string account = settings.ReadText("DatabaseAccount").value_or(u"");
        // On his own account the password he typed is the database's.
        const bool shared = !CAdminAccounts::PerOperator(settings);
        if (std::optional<std::u16string> in_file = settings.ReadText("DatabasePassword");
            shared && in_file) {
            database_password = std::move(*in_file);
        } else if (shared && !account.empty()) {
            const std::optional<std::string> secret = database_secret_->Obtain(
                this, CSecretKey{CSettings::ChosenSite(), account, SecretKind::kDatabase});
            if (!secret) {
                return;
            }
            database_password = FromUtf8(*secret);
            password_obtained = true;
        }
    }

    CUserRecord record;
    bool passed = false;
    MessageRequest refusal;
    std::unique_ptr<CDbConnection> probe;
    std::optional<std::vector<std::u16string>> roles;
    // A host key the operator accepts lets the login try once more.
    for (bool asked = false;; asked = true) {
        const CSettings settings;
        // On his own account the server checks his password; on the shared one the console
        // compares it with his row.
        const bool own_account = CAdminAccounts::PerOperator(settings);
        const std::u16string prefix = CAdminAccounts::Prefix(settings);
        const CDbLogin login{ToU16(server),
                             settings.ReadText("DatabaseName").value_or(u""),
                             own_account ? CAdminAccounts::AccountOf(prefix, ToU16(user))
                                         : settings.ReadText("DatabaseAccount").value_or(u""),
                             own_account ? ToU16(password) : database_password,
                             static_cast<int>(port),
                             CDbConnectOptions::FromSettings(settings)};
        // The list readers' link opens beside the probe, so that it is ready with the session.
        // An account of his own may not open the database until his first log-in has made his
        // role his default one: his readers' link opens once his own link is in.
        if (!own_account) {
            CReaderLink::OpenBeside(login);
        }
        // The operator's row goes before the link's set-up, which follows only where it would
        // change the session: a round trip less, through SSH the most.
        CDbLogin probe_login = login;
        probe_login.options.defer_session_setup = !own_account;
        probe = own_account ? CAdminAccounts::OpenOwn(login, prefix) : probe_login.Open();
        if (own_account) {
            if (probe->IsConnected()) {
                CReaderLink::OpenBeside(login);
            }
            std::vector<std::u16string> granted;
            passed = probe->IsConnected() &&
                     CAdminAccounts::CheckOperator(*probe, prefix, ToU16(user), record, granted);
            roles = std::move(granted);
        } else {
            passed = CheckOperator(*probe, ToU16(user), ToU16(password), record);
        }
        if (passed) {
            break;
        }
        const std::shared_ptr<CSshTunnel> tunnel = probe->Login().options.tunnel;
        if (!asked && tunnel && !probe->IsConnected() &&
            probe->LastConnectFailure() == CDbConnection::ConnectFailure::kTunnel &&
            probe->TunnelFailure().cause == CSshFailure::Cause::kHostKeyUnknown) {
            if (!AskToTrustHostKey(tunnel)) {
                CReaderLink::Discard();
                return;
            }
            continue;
        }
        refusal = ConnectRefusal(*probe);
        break;
    }
    std::fill(database_password.begin(), database_password.end(), u'\0');
    if (!passed) {
        if (password_obtained && !probe->IsConnected() &&
            probe->LastConnectFailure() == CDbConnection::ConnectFailure::kAccountRefused) {
            database_secret_->Refused();
        }
        CReaderLink::Discard();
        ShowMessage(this, refusal);
        return;
    }
    if (password_obtained) {
        database_secret_->Succeeded(this);
    }
    ObtainUploadSecret();
    SetOperator(record);
    // None on the shared account.
    SetOperatorRoles(std::move(roles));
    tunnel_warmer_->Keep();
    CDbSession::SetServer(ToU16(server), static_cast<int>(port));
    // The link that checked the operator is the session's: the first view does not connect again.
    CDbSession::Adopt(std::move(probe));
    WriteSettings(user, server, port);
    QDialog::accept();
}

MessageRequest CLoginDlg::ConnectRefusal(const CDbConnection& probe) {
    using Failure = CDbConnection::ConnectFailure;
    const CDbLogin login = probe.Login();
    MessageRequest request;
    request.icon = MessageIcon::kWarning;
    request.details = QString::fromUtf8(probe.FailureText());
    // A cluster node outside its cluster lets the console in and refuses every statement: no
    // fault of the administrator's name or password.
    const Failure failure = probe.IsConnected() ? Failure::kNone : probe.LastConnectFailure();
    if (failure == Failure::kNotReady ||
        ClassifyWriteRefusal(probe.LastError()) == WriteRefusal::kNotAccepting) {
        request.text = WithValues(ResourceText(kNodeNotReady),
                                  {ToQString(login.host), QString::number(login.port)});
        request.details = QString::fromUtf8(probe.LastErrorText().c_str());
        return request;
    }
    switch (failure) {
        case Failure::kNone:
            // The database let the console in: the administrator's own name or password was
            // refused, and the system's own message says so.
            return MessageRequest{
                ResourceText(kOperatorRefused), MessageButtons::kOk, MessageIcon::kNone, {}};
        case Failure::kUnreachable:
            request.text = WithValues(ResourceText(kServerUnreachable),
                                      {ToQString(login.host), QString::number(login.port)});
            break;
        case Failure::kNoDatabase:
            request.text = WithValues(ResourceText(kNoDatabase), {ToQString(login.database)});
            break;
        case Failure::kAccountRefused:
            // His own account: the name or the password he typed was refused.
            if (CAdminAccounts::PerOperator(CSettings())) {
                return MessageRequest{
                    ResourceText(kOperatorRefused), MessageButtons::kOk, MessageIcon::kNone, {}};
            }
            request.text = WithValues(ResourceText(kAccountRefused), {ToQString(login.account)});
            break;
        case Failure::kTls:
            request.text = ResourceText(kTlsFailed);
            break;
        case Failure::kNotReady:
        case Failure::kOther:
            request.text = ResourceText(kConnectFailed);
            break;
        case Failure::kTunnel:
            return TunnelRefusal(probe.TunnelFailure());
    }
    return request;
}

// Chooses the text by cause. The order of the values given to WithValues matters, because each
// resource text takes them by position; for a changed host key the known fingerprint comes before
// the offered one.
MessageRequest CLoginDlg::TunnelRefusal(const CSshFailure& failure) {
    using Cause = CSshFailure::Cause;
    const QString host = QString::fromStdString(failure.host);
    MessageRequest request;
    request.icon = MessageIcon::kWarning;
    // ssh's own words: they never hold a passphrase or the database password.
    request.details = QString::fromStdString(failure.text).trimmed();
    switch (failure.cause) {
        case Cause::kUnreachable:
            request.text = WithValues(ResourceText(kSshUnreachable), {host});
            break;
        case Cause::kAuthRefused:
            request.text = WithValues(ResourceText(kSshAuthRefused), {host});
            break;
        case Cause::kHostKeyChanged:
            request.text = WithValues(ResourceText(kSshHostKeyChanged),
                                      {host, QString::fromStdString(failure.known_fingerprint),
                                       QString::fromStdString(failure.offered_fingerprint)});
            break;
        case Cause::kForwardRefused:
            request.text = WithValues(ResourceText(kSshForwardRefused),
                                      {host, QString::fromStdString(failure.database)});
            break;
        case Cause::kDatabaseRefused:
            request.text = WithValues(ResourceText(kSshDatabaseRefused),
                                      {host, QString::fromStdString(failure.database)});
            break;
        case Cause::kBadSetting:
            request.text = ResourceText(kSshBadSetting);
            break;
        case Cause::kNoSsh:
            request.text = ResourceText(kSshMissing);
            break;
        case Cause::kNone:
        // accept answers the first unknown key with a question, so one that is still reported
        // after the retry gets the general text here.
        case Cause::kHostKeyUnknown:
        case Cause::kOther:
            request.text = WithValues(ResourceText(kSshFailed), {host});
            break;
    }
    return request;
}

bool CLoginDlg::AskToTrustHostKey(const std::shared_ptr<CSshTunnel>& tunnel) {
    const QString host = QString::fromStdString(tunnel->Target().shown);
    // Fetching the key waits on the network as a connect does: through the waiter, so that the
    // window answers and the operator can give it up.
    const auto offer = std::make_shared<std::optional<CSshHostKeyOffer>>();
    CStatementWaiter::Request fetch;
    fetch.kind = CStatementWaiter::Kind::kConnect;
    fetch.detail = ToU16(host);
    fetch.may_leave_running = true;
    fetch.work = [offer, tunnel] {
        *offer = tunnel->OfferedHostKey(CDbConnectOptions{}.connect_timeout_seconds);
    };
    // Given up, it says so (ShowMessage tells a cancelled wait as such).
    const bool fetched = CStatementWaiter::Run(fetch) == CStatementWaiter::Outcome::kDone;
    if (!fetched || !*offer || (*offer)->fingerprint.empty()) {
        ShowMessage(this, MessageRequest{WithValues(ResourceText(kSshHostKeyUnreadable), {host}),
                                         MessageButtons::kOk,
                                         MessageIcon::kWarning,
                                         {}});
        return false;
    }
    return AskAboutHostKey(*tunnel, **offer);
}

bool CLoginDlg::AskAboutHostKey(CSshTunnel& tunnel, const CSshHostKeyOffer& offer) {
    if (offer.fingerprint.empty()) {
        // What the login's own attempt makes of the host.
        return false;
    }
    const QString host = QString::fromStdString(tunnel.Target().shown);
    const QString file = QString::fromStdString(offer.known_hosts.string());
    const MessageRequest question{
        WithValues(ResourceText(kSshHostKeyQuestion),
                   {host, QString::fromStdString(offer.fingerprint), file}),
        MessageButtons::kYesNo,
        MessageIcon::kQuestion,
        {}};
    if (ShowMessage(this, question) != MessageAnswer::kYes) {
        return false;
    }
    if (!tunnel.AcceptHostKey(offer)) {
        ShowMessage(this, MessageRequest{WithValues(ResourceText(kSshHostKeyNotStored), {file}),
                                         MessageButtons::kOk,
                                         MessageIcon::kWarning,
                                         {}});
        return false;
    }
    return true;
}

void CLoginDlg::ObtainUploadSecret() {
    const CSettings settings;
    const std::optional<std::u16string> in_file = settings.ReadText(CUploadPlace::kPasswordSetting);
    if (in_file && !in_file->empty()) {
        return;
    }
    const std::optional<CUploadPlace> place = CUploadPlace::FromDeployment();
    if (!place || place->Account().empty()) {
        return;
    }
    // Absent, an sftp place logs in with the operator's SSH keys, as OpenSSH would.
    if (place->Kind() == CUploadPlace::Protocol::kSftp && !in_file) {
        return;
    }
    const CSecretKey key{CSettings::ChosenSite(), FromUtf8(place->Account()), SecretKind::kUpload};
    // Cancelled, the uploads go without it and say that the login was refused.
    if (upload_secret_->Obtain(this, key)) {
        upload_secret_->Succeeded(this);
    }
}

void CLoginDlg::WriteSettings(const QString& user, const QString& server, unsigned port) {
    CSettings settings;
    if (site_->count() > 0) {
        settings.WriteText("LoginSite", ToU16(site_->currentText()));
    }
    settings.WriteText("LoginUserName", ToU16(user));
    settings.WriteText(CSettings::ForChosenSite("LoginServer"), ToU16(server));
    const std::string recent_name = CSettings::ForChosenSite("RecentServer");
    const std::u16string stored = settings.ReadText(recent_name).value_or(u"");
    const std::u16string rebuilt = RebuildRecentServers(
        ToU16(server), stored, settings.ReadText("DefaultServer").value_or(u""));
    if (rebuilt != stored) {
        settings.WriteText(recent_name, rebuilt);
    }
    settings.WriteDword(CSettings::ForChosenSite("Port"), port);
}
