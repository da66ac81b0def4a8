#pragma once

// Why the server refused a write, by its error number, so that the operator is told the cause
// instead of always being asked to check his data.
enum class WriteRefusal {
    kData,          // the values (too long, not a number or date, a duplicate key) or unknown
    kConflict,      // another transaction held or changed the row (a deadlock, a lock wait, a
                    // cluster's certification conflict)
    kNotAccepting,  // the server takes no writes now (read-only, a cluster node cut off from the
                    // others, shutting down)
    kFull,          // the server's disk or the table is full
    kDenied,        // the database account may not change the table
};

WriteRefusal ClassifyWriteRefusal(unsigned error);
