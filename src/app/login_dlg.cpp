#include "app/login_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "admins/admin_records.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/settings.h"
#include "data/text_split.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/operator.h"
#include "shell/qt_text.h"

namespace {

constexpr std::size_t kMaxRecentServers = 5;

constexpr int kOperatorRefused = 137;
constexpr int kServerUnreachable = 400;
constexpr int kNoDatabase = 401;
constexpr int kAccountRefused = 402;
constexpr int kTlsFailed = 403;
constexpr int kConnectFailed = 404;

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
      login_(new QPushButton(QStringLiteral("登录"), this)) {
    setWindowTitle(ResourceText(128));
    SetControlId(user_, kUserId);
    SetControlId(password_, kPasswordId);
    SetControlId(server_, kServerId);
    SetControlId(port_, kPortId);
    SetControlId(login_, 1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(cancel, 2);
    password_->setEchoMode(QLineEdit::Password);
    server_->setEditable(true);
    server_->setInsertPolicy(QComboBox::NoInsert);
    login_->setDefault(true);
    connect(login_, &QPushButton::clicked, this, &CLoginDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CLoginDlg::reject);

    auto* grid = new QGridLayout;
    const std::pair<const char16_t*, QWidget*> rows[] = {
        {u"用户：", user_}, {u"口令：", password_}, {u"服务器：", server_}, {u"端口：", port_}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(ToQString(label), this), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->setColumnMinimumWidth(1, 220);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(login_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    FillFromSettings();
}

void CLoginDlg::FillFromSettings() {
    const CSettings settings;
    server_->addItem(ToQString(settings.ReadText("DefaultServer").value_or(u"")));
    for (const std::u16string& recent :
         SplitText(settings.ReadText("RecentServer").value_or(u""), u"\t")) {
        server_->addItem(ToQString(recent));
    }
    user_->setText(ToQString(settings.ReadText("LoginUserName").value_or(u"")));
    server_->setEditText(ToQString(settings.ReadText("LoginServer").value_or(u"")));
    port_->setText(QString::number(settings.ReadDword("Port").value_or(3306)));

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

std::u16string CLoginDlg::RebuildRecentServers(const std::u16string& server,
                                               const std::u16string& stored,
                                               const std::u16string& default_server) {
    if (EqualIgnoringCase(server, default_server)) {
        return stored;
    }
    std::vector<std::u16string> list{server};
    for (const std::u16string& entry : SplitText(stored, u"\t")) {
        if (list.size() >= kMaxRecentServers) {
            break;
        }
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

void CLoginDlg::accept() {
    const QString user = user_->text();
    const QString password = password_->text();
    const QString server = server_->currentText();
    const auto port = static_cast<unsigned>(ParseLeadingInt(ToU16(port_->text())));

    CUserRecord record;
    bool passed = false;
    MessageRequest refusal;
    std::unique_ptr<CDbConnection> probe;
    {
        const CSettings settings;
        probe = std::make_unique<CDbConnection>(
            ToU16(server), settings.ReadText("DatabaseName").value_or(u""),
            settings.ReadText("DatabaseAccount").value_or(u""),
            settings.ReadText("DatabasePassword").value_or(u""), static_cast<int>(port),
            CDbConnectOptions::FromSettings(settings));
        passed = CheckOperator(*probe, ToU16(user), ToU16(password), record);
        if (!passed) {
            refusal = ConnectRefusal(*probe);
        }
    }
    if (!passed) {
        ShowMessage(this, refusal);
        return;
    }
    SetOperator(record);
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
    switch (probe.IsConnected() ? Failure::kNone : probe.LastConnectFailure()) {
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
            request.text = WithValues(ResourceText(kAccountRefused), {ToQString(login.account)});
            break;
        case Failure::kTls:
            request.text = ResourceText(kTlsFailed);
            break;
        case Failure::kOther:
            request.text = ResourceText(kConnectFailed);
            break;
    }
    return request;
}

void CLoginDlg::WriteSettings(const QString& user, const QString& server, unsigned port) {
    CSettings settings;
    settings.WriteText("LoginUserName", ToU16(user));
    settings.WriteText("LoginServer", ToU16(server));
    const std::u16string stored = settings.ReadText("RecentServer").value_or(u"");
    const std::u16string rebuilt = RebuildRecentServers(
        ToU16(server), stored, settings.ReadText("DefaultServer").value_or(u""));
    if (rebuilt != stored) {
        settings.WriteText("RecentServer", rebuilt);
    }
    settings.WriteDword("Port", port);
}
