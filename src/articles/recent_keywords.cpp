/*
 * Keeps one keyword list per session in a shared memo, which the read ahead or a call of List
 * fills and NoteSaved extends.
 */
#include "articles/recent_keywords.h"

#include <algorithm>
#include <optional>

#include "articles/news_record.h"
#include "data/session_memo.h"

namespace {

constexpr int kKeywordCount = 10;

CSessionMemo<std::vector<std::u16string>>& Kept() {
    static CSessionMemo<std::vector<std::u16string>> kept;
    return kept;
}

}  // namespace

CSessionPrefetch::Read CRecentKeywords::ReadAhead() {
    Kept().Expect();
    // The generation is captured when the read is ordered, not when it runs. A missing link or a
    // rejected query delivers nullopt, which stays distinct from a list without keywords.
    return [generation = SessionMemoGeneration()](CDbConnection* link) {
        std::vector<std::u16string> keywords;
        const bool read = link != nullptr && LoadNewsKeywords(*link, kKeywordCount, keywords);
        Kept().Deliver(generation, read ? std::optional(std::move(keywords)) : std::nullopt);
    };
}

std::vector<std::u16string> CRecentKeywords::List() {
    return Kept()
        .Load([]() -> std::optional<std::vector<std::u16string>> {
            std::vector<std::u16string> keywords;
            if (!LoadNewsKeywords(kKeywordCount, keywords)) {
                return std::nullopt;
            }
            return keywords;
        })
        .value_or(std::vector<std::u16string>());
}

void CRecentKeywords::NoteSaved(std::u16string_view keyword) {
    // Trimmed as the loaded keywords are, so that the comparison below finds duplicates. The list
    // may grow past kKeywordCount.
    const std::u16string trimmed = TrimmedKeyword(keyword);
    if (trimmed.empty()) {
        return;
    }
    Kept().Update([&trimmed](std::vector<std::u16string>& keywords) {
        if (std::find(keywords.begin(), keywords.end(), trimmed) == keywords.end()) {
            keywords.insert(keywords.begin(), trimmed);
        }
    });
}
