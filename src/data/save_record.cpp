#include "data/save_record.h"

#include "data/db_connection.h"

bool SaveRecord(CDbConnection& connection, const CRecord& record, int& id) {
    if (id != 0) {
        return connection.UpdateRecord(record);
    }
    if (!connection.InsertRecord(record)) {
        return false;
    }
    id = connection.InsertId();
    return true;
}
