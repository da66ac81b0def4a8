#pragma once

class CDbConnection;
class CRecord;

// The writing step of every editor's save: a new row (id 0) is inserted and id becomes the key
// the server gave it; an existing row is updated. False when the server refused the statement
// (id is then unchanged), and the editor reports it and stays open.
// stored: the row as read for the save, for the history.
bool SaveRecord(CDbConnection& connection, const CRecord& record, int& id,
                const CRecord* stored = nullptr);
