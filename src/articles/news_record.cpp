/*
 * Builds the SQL for the news table and runs its list, keyword and batch operations. CNewsRecord
 * fills statement templates from its named fields, with text values passed through SqlEscape. The
 * batch setters change one column of many items with a single update, work out which items now
 * hold the value, and report that in a NewsBatch. While history is recorded, the old values must
 * be read before the update, because afterwards they are gone.
 */
#include "articles/news_record.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/db_session.h"
#include "data/guarded_write.h"
#include "data/history_recorder.h"
#include "data/sql_format.h"
#include "data/utf.h"

namespace {

// ColumnList spells out the same columns in the same order, so a change here has to be made there
// too.
constexpr std::u16string_view kSelect =
    u"select id,poster,name,email,title,image,imagefile,newsdate,newskey,posttime,fromip,viewnum,"
    u"publish,content from news";
// Twelve columns meet eleven placeholders, because the server supplies posttime through NOW().
// viewnum is left out and gets the column's default.
constexpr std::u16string_view kInsert =
    u"insert into news(poster,name,email,title,image,imagefile,newsdate,newskey,posttime,fromip,"
    u"publish,content) values(%d,'%s','%s','%s','%s','%s','%s','%s',NOW(),'%s','%s','%s')";
// posttime, fromip and viewnum are not listed, so an edit leaves them as stored, including views
// counted while the editor was open.
constexpr std::u16string_view kUpdate =
    u"update news set poster=%d,name='%s',email='%s',title='%s',image='%s',imagefile='%s',"
    u"newsdate='%s',newskey='%s',publish='%s',content='%s'  where id=%d";
constexpr std::u16string_view kDelete = u"delete from news where id=%d";
constexpr std::u16string_view kSetKeyword = u"update news set newskey='%s' where id in (%s)";
constexpr std::u16string_view kSetPublished = u"update news set publish='%s' where id in (%s)";

bool IsBlank(char16_t unit) {
    // ASCII white space and the ideographic space of Chinese text.
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == u'\u3000';
}

// For " ab " begin stops at 1 and end at 3, which leaves "ab". Text made up of blanks ends with
// begin equal to end and gives an empty string.
std::u16string Trim(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return std::u16string(text.substr(begin, end - begin));
}

// The ids as decimal text, each followed by ",", with the last comma removed ("12,15,40").
std::u16string JoinIds(const std::vector<int>& ids) {
    // No ids give an empty text, and MySQL rejects "in ()"; the batch setters therefore return
    // early on an empty list.
    std::u16string joined;
    for (const int id : ids) {
        joined += IntToText(id);
        joined += u',';
    }
    if (!joined.empty()) {
        joined.pop_back();
    }
    return joined;
}

// The news dated within the last `days` days.

}  // namespace

CNewsRecord::CNewsRecord(int id) {
    SetInt(u"id", id);
    SetInt(u"viewnum", 0);
}

std::u16string CNewsRecord::ColumnList() const {
    return u"id,poster,name,email,title,image,imagefile,newsdate,newskey,posttime,fromip,viewnum,"
           u"publish,content";
}

std::u16string CNewsRecord::TableName() const {
    return u"news";
}

std::u16string CNewsRecord::SelectSql() const {
    return KeyedSelect(kSelect, u" where id=");
}

std::u16string CNewsRecord::InsertSql() const {
    // The values must follow the placeholders of kInsert one by one; SetInt's numbers go to %d and
    // escaped text to the quoted %s.
    return SqlFormat(kInsert, {std::int64_t{GetInt(u"poster")}, SqlEscape(Name()),
                               SqlEscape(Email()), SqlEscape(Title()), SqlEscape(Image()),
                               SqlEscape(ImageFile()), SqlEscape(NewsDate()), SqlEscape(NewsKey()),
                               SqlEscape(FromIp()), SqlEscape(Publish()), SqlEscape(Content())});
}

std::u16string CNewsRecord::UpdateSql() const {
    // The id comes last because the where clause closes the template.
    return SqlFormat(
        kUpdate,
        {std::int64_t{GetInt(u"poster")}, SqlEscape(Name()), SqlEscape(Email()), SqlEscape(Title()),
         SqlEscape(Image()), SqlEscape(ImageFile()), SqlEscape(NewsDate()), SqlEscape(NewsKey()),
         SqlEscape(Publish()), SqlEscape(Content()), std::int64_t{GetInt(u"id")}});
}

std::u16string CNewsRecord::DeleteSql() const {
    return SqlFormat(kDelete, {std::int64_t{GetInt(u"id")}});
}

// With days 7 on 2009-03-10 the list starts at 2009-03-03. There is no upper bound, so items dated
// ahead are included.
std::u16string NewsListSql(int days) {
    return std::u16string(kSelect) + u" where newsdate>=DATE_SUB(CURDATE(), INTERVAL " +
           IntToText(days) + u" DAY)";
}

bool LoadNews(int days, CRecordList<CNewsRecord>& list) {
    return CDbSession::Current().LoadRecordList(NewsListSql(days), list);
}

bool LoadNewsKeywords(int count, std::vector<std::u16string>& keywords) {
    return LoadNewsKeywords(CDbSession::Current(), count, keywords);
}

// Appends to keywords without clearing it. The limit counts rows before blank keywords are
// dropped, so fewer than count may be added; false means the query failed and nothing was added.
bool LoadNewsKeywords(CDbConnection& link, int count, std::vector<std::u16string>& keywords) {
    CDbResult result =
        link.Query(u"select DISTINCT newskey from news order by id limit 0," + IntToText(count));
    if (!result) {
        return false;
    }
    CRecord row;
    while (result.FillNext(row)) {
        std::u16string keyword = Trim(row.GetString(u"newskey"));
        if (!keyword.empty()) {
            keywords.push_back(std::move(keyword));
        }
    }
    return true;
}

// Gives other code the same trimming that LoadNewsKeywords applies, so keywords from both sources
// compare equal.
std::u16string TrimmedKeyword(std::u16string_view keyword) {
    return Trim(keyword);
}

namespace {

// The items of ids that hold the value in the column now, read on a new link after an answer
// that was lost; nothing when they cannot be read.
std::optional<std::vector<int>> ItemsHolding(CDbConnection& db, const std::vector<int>& ids,
                                             std::u16string_view column,
                                             std::u16string_view value) {
    CDbResult rows = db.Query(u"select id from news where id in (" + JoinIds(ids) + u") and " +
                              CGuardedWrite::HoldsAsRead(db, column, value));
    if (!rows) {
        return std::nullopt;
    }
    std::vector<std::u16string> held;
    CRecord row;
    while (rows.FillNext(row)) {
        held.push_back(row.GetString(u"id"));
    }
    // The error is fetched before the result is released. A read that broke off midway would
    // otherwise pass for a complete answer, and the items not reached would count as not set.
    const unsigned error = rows.Error();
    rows.Release();
    if (error != 0) {
        db.NoteFailure(error);
        return std::nullopt;
    }
    std::vector<int> holding;
    // Walking ids instead of held keeps the caller's order and repeats, so the size of the result
    // can be compared with that of ids.
    for (const int id : ids) {
        if (std::find(held.begin(), held.end(), IntToText(id)) != held.end()) {
            holding.push_back(id);
        }
    }
    return holding;
}

// Sends a batch update that sets one column of the items to one value; while the history
// records, each item whose value it changed gets its own entry, with the value read just before.
NewsBatch SetNewsColumn(const std::vector<int>& ids, std::u16string_view column,
                        std::u16string_view value, const std::u16string& statement) {
    CDbConnection& db = CDbSession::Current();
    // Holds id and old value of the items. It stays empty while no history is recorded, which
    // saves the query and leaves the last loop nothing to do.
    std::vector<std::pair<std::u16string, std::u16string>> before;
    if (CHistoryRecorder::Active()) {
        CDbResult rows = db.Query(u"select id," + std::u16string(column) +
                                  u" from news where id in (" + JoinIds(ids) + u")");
        CRecord row;
        while (rows.FillNext(row)) {
            before.emplace_back(row.GetString(u"id"), row.GetString(column));
        }
    }
    NewsBatch batch;
    switch (db.Write(statement)) {
        case CDbConnection::WriteResult::kDone:
            batch.set = ids;
            break;
        case CDbConnection::WriteResult::kRefused:
        case CDbConnection::WriteResult::kNoLink:
        case CDbConnection::WriteResult::kNotSent:
            return batch;
        // Without an answer the update may or may not have taken effect, so the outcome is marked
        // as unknown.
        case CDbConnection::WriteResult::kNoAnswer:
            batch.known = false;
            return batch;
        // The connection was lost after sending, so the items are read back to settle the outcome.
        // If 12 and 40 of 12, 15 and 40 hold the value, set becomes those two and all becomes
        // false.
        case CDbConnection::WriteResult::kAnswerLost: {
            const std::optional<std::vector<int>> holding = ItemsHolding(db, ids, column, value);
            if (!holding) {
                batch.known = false;
                return batch;
            }
            batch.set = *holding;
            break;
        }
    }
    // set is either ids itself or a selection from it, so equal sizes mean that no item is left
    // out.
    batch.all = batch.set.size() == ids.size();
    for (const auto& [key, old_value] : before) {
        // Items that already had the value, or are not in set, get no entry: publishing 12 (was
        // "Y") and 15 (was "N") records 15 alone. The key is text from the server and is parsed to
        // compare it with the int ids.
        if (old_value == value || std::find(batch.set.begin(), batch.set.end(),
                                            ParseLeadingInt(key)) == batch.set.end()) {
            continue;
        }
        HistoryEntry entry;
        entry.table = u"news";
        entry.key = key;
        entry.action = HistoryEntry::Action::kUpdate;
        entry.changes.push_back(
            HistoryChange{std::u16string(column), old_value, std::u16string(value), false});
        CHistoryRecorder::Record(std::move(entry));
    }
    return batch;
}

}  // namespace

NewsBatch SetNewsKeyword(const std::vector<int>& ids, std::u16string_view keyword) {
    if (ids.empty()) {
        return {};
    }
    // The plain keyword is used for comparing and for the history, its escaped form only inside
    // the statement.
    return SetNewsColumn(ids, u"newskey", keyword,
                         SqlFormat(kSetKeyword, {SqlEscape(keyword), JoinIds(ids)}));
}

NewsBatch SetNewsPublished(const std::vector<int>& ids, bool published) {
    if (ids.empty()) {
        return {};
    }
    // The value is one of two fixed letters, so it enters the statement without SqlEscape.
    const std::u16string value = published ? u"Y" : u"N";
    return SetNewsColumn(ids, u"publish", value, SqlFormat(kSetPublished, {value, JoinIds(ids)}));
}
