#include "forum/topic_redirect.h"

#include <cstdint>

#include "data/sql_format.h"
#include "data/string_table.h"

namespace {

constexpr int kRedirectTemplate = 197;

}  // namespace

std::u16string TopicRedirectText(std::u16string_view forum_host, int tid) {
    // The typed filler inserts the host as it is: a "%" in it is never read as a placeholder.
    return SqlFormat(CStringTable::Get(kRedirectTemplate),
                     {std::u16string(forum_host), std::int64_t{tid}});
}
