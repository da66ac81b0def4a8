#include "data/write_refusal.h"

#include <mysqld_error.h>

WriteRefusal ClassifyWriteRefusal(unsigned error) {
    switch (error) {
        case ER_LOCK_DEADLOCK:
        case ER_LOCK_WAIT_TIMEOUT:
        case ER_CHECKREAD:
            return WriteRefusal::kConflict;
        // What a cluster node cut off from the others answers to every statement.
        case ER_UNKNOWN_COM_ERROR:
        case ER_OPTION_PREVENTS_STATEMENT:
        case ER_READ_ONLY_MODE:
        case ER_CANT_EXECUTE_IN_READ_ONLY_TRANSACTION:
        case ER_SERVER_SHUTDOWN:
            return WriteRefusal::kNotAccepting;
        case ER_DISK_FULL:
        case ER_RECORD_FILE_FULL:
            return WriteRefusal::kFull;
        case ER_TABLEACCESS_DENIED_ERROR:
        case ER_COLUMNACCESS_DENIED_ERROR:
        case ER_DBACCESS_DENIED_ERROR:
        case ER_SPECIFIC_ACCESS_DENIED_ERROR:
        case ER_PROCACCESS_DENIED_ERROR:
            return WriteRefusal::kDenied;
        default:
            return WriteRefusal::kData;
    }
}
