/*
 * Turns the stored login values into a new connection the caller owns.
 */
#include "data/db_login.h"

#include "data/db_connection.h"

std::unique_ptr<CDbConnection> CDbLogin::Open() const {
    return std::make_unique<CDbConnection>(host, database, account, password, port, options);
}
