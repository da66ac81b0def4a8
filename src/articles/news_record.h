#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/record.h"
#include "data/record_list.h"

class CDbConnection;

// One row of the site's "news" table. posttime is stamped by the server at insert, and neither
// posttime, fromip nor viewnum is ever written by an update.
class CNewsRecord : public CRecord {
  public:
    explicit CNewsRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    std::u16string UpdateSql() const override;
    std::u16string DeleteSql() const override;
    std::u16string InsertSql() const override;
    std::u16string TableName() const override;

    std::u16string Name() const { return GetString(u"name"); }
    void SetName(std::u16string_view text) { SetString(u"name", text); }
    std::u16string Email() const { return GetString(u"email"); }
    void SetEmail(std::u16string_view text) { SetString(u"email", text); }
    std::u16string Title() const { return GetString(u"title"); }
    void SetTitle(std::u16string_view text) { SetString(u"title", text); }
    std::u16string Image() const { return GetString(u"image"); }
    void SetImage(std::u16string_view text) { SetString(u"image", text); }
    std::u16string ImageFile() const { return GetString(u"imagefile"); }
    void SetImageFile(std::u16string_view text) { SetString(u"imagefile", text); }
    std::u16string NewsDate() const { return GetString(u"newsdate"); }
    void SetNewsDate(std::u16string_view text) { SetString(u"newsdate", text); }
    std::u16string NewsKey() const { return GetString(u"newskey"); }
    void SetNewsKey(std::u16string_view text) { SetString(u"newskey", text); }
    std::u16string FromIp() const { return GetString(u"fromip"); }
    void SetFromIp(std::u16string_view text) { SetString(u"fromip", text); }
    std::u16string Publish() const { return GetString(u"publish"); }
    void SetPublish(std::u16string_view text) { SetString(u"publish", text); }
    std::u16string Content() const { return GetString(u"content"); }
    void SetContent(std::u16string_view text) { SetString(u"content", text); }
};

// News dated within the last `days` days (0: today or later), in the server's order; appended.
bool LoadNews(int days, CRecordList<CNewsRecord>& list);
// The select of those items, for a list that takes the rows as they stream in.
std::u16string NewsListSql(int days);

// The distinct keywords among the first `count` the server returns in id order, trimmed of white
// space; empty ones are dropped, so fewer may come back. False (list unchanged) when the query
// was rejected.
bool LoadNewsKeywords(int count, std::vector<std::u16string>& keywords);
// The same on a link of the caller's.
bool LoadNewsKeywords(CDbConnection& link, int count, std::vector<std::u16string>& keywords);
// A keyword as that list holds it: without white space (ideographic included) at either end.
std::u16string TrimmedKeyword(std::u16string_view keyword);

// What a batch update did to the listed items.
struct NewsBatch {
    // The items that hold the value now, in the order given: all of them when the server took
    // the statement, none when it refused it or the link was down before it left; after an
    // answer that was lost, those the items read again on a new link show holding it.
    std::vector<int> set;
    // False when the answer was lost and the items could not be read again.
    bool known = true;
    // True when every item holds the value.
    explicit operator bool() const { return all; }
    bool all = false;
};

// Batch updates of the listed news items, as one statement each. An empty id list changes
// nothing and gives false.
NewsBatch SetNewsKeyword(const std::vector<int>& ids, std::u16string_view keyword);
NewsBatch SetNewsPublished(const std::vector<int>& ids, bool published);
