/*
 * Connects to a site's database on the account named in the settings, has CAdminAccounts make the
 * roles and accounts there, and turns the outcome into an exit code. It runs before QApplication
 * exists, so everything it has to say goes to the standard streams.
 */
#include "app/account_install.h"

#include <iostream>
#include <string>
#include <vector>

#include "admins/admin_accounts.h"
#include "data/db_connect_options.h"
#include "data/db_connection.h"
#include "data/settings.h"
#include "data/utf.h"

int RunAccountInstall(int argc, char** argv, int at) {
    // The site is optional: with at = 1, "--install-accounts north" has argc 3 and chooses north,
    // while argc 2 chooses none. The choice comes before ForChosenSite is asked for the port's
    // setting below.
    if (at + 1 < argc) {
        CSettings::ChooseSite(FromUtf8(argv[at + 1]));
    }
    const CSettings settings;
    const std::u16string server = settings.ReadText("DefaultServer").value_or(u"");
    const int port =
        static_cast<int>(settings.ReadDword(CSettings::ForChosenSite("Port")).value_or(3306));
    CDbConnection db(server, settings.ReadText("DatabaseName").value_or(u""),
                     settings.ReadText("DatabaseAccount").value_or(u""),
                     settings.ReadText("DatabasePassword").value_or(u""), port,
                     CDbConnectOptions::FromSettings(settings));
    if (!db.IsConnected()) {
        std::cerr << "venlora: cannot connect to " << ToUtf8(server) << ':' << port << ": "
                  << db.FailureText() << '\n';
        return 1;
    }
    std::vector<std::string> report;
    const bool made =
        CAdminAccounts::Install(db, CAdminAccounts::Prefix(settings),
                                settings.ReadText("PrivilegedOperators").value_or(u""), report);
    // Printed before the result is looked at, so a run that failed halfway still tells what it
    // reported.
    for (const std::string& line : report) {
        std::cerr << "venlora: " << line << '\n';
    }
    if (made) {
        std::cout << "venlora: the roles and the administrators' accounts are made; set "
                     "DatabaseLogin to operator in the deployment file.\n";
    }
    return made ? 0 : 1;
}
