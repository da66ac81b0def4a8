#include "data/denied_table.h"

#include <mysqld_error.h>

#include "data/utf.h"

std::optional<std::u16string> DeniedTable(unsigned error, std::string_view text) {
    switch (error) {
        case ER_TABLEACCESS_DENIED_ERROR:
        case ER_COLUMNACCESS_DENIED_ERROR:
        case ER_DBACCESS_DENIED_ERROR:
        case ER_PROCACCESS_DENIED_ERROR:
            break;
        default:
            return std::nullopt;
    }
    // The last quoted name: the table after its database (`db`.`news`, or 'news' after a
    // column), or the database itself.
    const std::size_t close = text.find_last_of("`'");
    if (close == std::string_view::npos || close == 0) {
        return std::u16string();
    }
    const std::size_t open = text.rfind(text[close], close - 1);
    if (open == std::string_view::npos) {
        return std::u16string();
    }
    return FromUtf8(text.substr(open + 1, close - open - 1));
}
