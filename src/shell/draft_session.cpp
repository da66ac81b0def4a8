/*
 * Sets the current draft folder for a session, in the change history's directory, with site,
 * server, database and operator name as its owner.
 */
#include "shell/draft_session.h"

#include "data/change_history.h"
#include "data/db_session.h"
#include "data/draft_folder.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/operator.h"

void StartEditDrafts() {
    std::u16string server = CDbSession::ServerName();
    // A port other than 0 is added, so "db1" with 3306 becomes "db1:3306".
    if (CDbSession::Port() != 0) {
        server += u":" + IntToText(CDbSession::Port());
    }
    CDraftFolder::SetCurrent(
        CDraftFolder(CChangeHistory::Directory(),
                     CDraftFolder::Owner{CSettings::ChosenSite(), server,
                                         CSettings().ReadText("DatabaseName").value_or(u""),
                                         Operator().GetString(u"name")}));
}
