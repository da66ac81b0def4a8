#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

class CDbConnection;

// The longest text, in characters, that each CHAR or VARCHAR column of one table holds, as the
// server's information schema gives it for the connection's database. Single-line fields use it
// to stop where their column does.
//
// The lengths of a database are read once per session: the first Load reads every table's at
// once, and a table that was not there then is read by itself the first time it is asked for.
// Later loads cost no statement. Forget drops what was read (a new session, a new schema).
class CColumnLengths {
  public:
    // Empty when the lengths cannot be read (every field is then unlimited; the server still
    // refuses a text too long for its column). A failed read is tried again by the next Load.
    static CColumnLengths Load(CDbConnection& connection, std::u16string_view table);
    static void Forget();

    // 0 when the column is unknown or not of a character type with a length.
    int Of(std::u16string_view column) const;
    bool Empty() const { return lengths_.empty(); }

  private:
    std::map<std::u16string, int, std::less<>> lengths_;
};
