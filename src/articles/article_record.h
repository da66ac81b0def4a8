#pragma once

#include <functional>

#include <string>
#include <string_view>

#include "data/record.h"
#include "data/record_list.h"

// One row of the site's "article" table: fan articles and the other dated texts (schedule,
// programme guide, recent topics, update history, quotations), told apart by "type".
class CArticleRecord : public CRecord {
  public:
    // The posttime of a record whose time was never set: inserting it lets the server stamp the
    // row with its current time.
    static constexpr std::u16string_view kNoPostTime = u"0000-00-00 00:00:00";

    explicit CArticleRecord(int id = 0);

    std::u16string ColumnList() const override;
    std::u16string SelectSql() const override;
    // The time is typed as free text and stored as the server writes a time.
    bool StoredDiffersFromWritten() const override { return true; }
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
    std::u16string Extra() const { return GetString(u"extra"); }
    void SetExtra(std::u16string_view text) { SetString(u"extra", text); }
    std::u16string PostTime() const { return GetString(u"posttime"); }
    void SetPostTime(std::u16string_view text) { SetString(u"posttime", text); }
    std::u16string Publish() const { return GetString(u"publish"); }
    void SetPublish(std::u16string_view text) { SetString(u"publish", text); }
    std::u16string New() const { return GetString(u"new"); }
    void SetNew(std::u16string_view text) { SetString(u"new", text); }
    std::u16string Content() const { return GetString(u"content"); }
    void SetContent(std::u16string_view text) { SetString(u"content", text); }
};

// Articles of one kind and/or one year (0 = any), newest id first; appended to the list. False
// when the statement was rejected or there is no connection.
bool LoadArticles(int kind, int year, CRecordList<CArticleRecord>& list);
// The select of those rows.
std::u16string ArticleListSql(int kind, int year);
