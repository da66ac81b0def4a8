#pragma once

#include <memory>
#include <string>

#include "data/db_connect_options.h"

class CDbConnection;

// Where and as whom a connection logs in: enough to open another connection to the same
// database, for work that runs beside the session's own connection.
struct CDbLogin {
    std::u16string host;
    std::u16string database;
    std::u16string account;
    std::u16string password;
    int port = 3306;
    CDbConnectOptions options;

    // Connects (on the calling thread); IsConnected tells the outcome.
    std::unique_ptr<CDbConnection> Open() const;
};
