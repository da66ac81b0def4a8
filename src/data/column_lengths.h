#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

class CDbConnection;
struct CDbLogin;

// The longest text, in characters, that each CHAR or VARCHAR column of one table holds, as the
// server's information schema gives it for the connection's database. Single-line fields use it
// to stop where their column does.
//
// The lengths of a database are read once per session: the first Load reads every table's at
// once, and a table that was not there then is read by itself the first time it is asked for.
// Later loads cost no statement. Forget drops what was read (a new session, a new schema).
//
// Every table's lengths may be read ahead, beside the session (CSessionPrefetch): a Load while
// that read is under way waits for it instead of reading them a second time.
class CColumnLengths {
  public:
    // Empty when the lengths cannot be read (every field is then unlimited; the server still
    // refuses a text too long for its column). A failed read is tried again by the next Load.
    static CColumnLengths Load(CDbConnection& connection, std::u16string_view table);
    static void Forget();
    // The lengths of the login's database are on their way.
    static void Expect(const CDbLogin& login);
    // Reads them on the link (nothing: no link), and whoever waits for them goes on.
    static void ReadAhead(const CDbLogin& login, CDbConnection* link);

    // 0 when the column is unknown or not of a character type with a length.
    int Of(std::u16string_view column) const;
    bool Empty() const { return lengths_.empty(); }

  private:
    // Reads every table's lengths (read_all) or the table's alone, and keeps them.
    static bool Read(CDbConnection& connection, std::u16string_view table, bool read_all);

    std::map<std::u16string, int, std::less<>> lengths_;
};
