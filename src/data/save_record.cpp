/*
 * Routes a save by id alone: 0 inserts and ignores stored, any other value updates and leaves id
 * as it is.
 */
#include "data/save_record.h"

#include "data/db_connection.h"

bool SaveRecord(CDbConnection& connection, const CRecord& record, int& id, const CRecord* stored) {
    if (id != 0) {
        return connection.UpdateRecord(record, stored);
    }
    if (!connection.InsertRecord(record)) {
        return false;
    }
    id = connection.InsertId();
    return true;
}
