/*
 * Gives a management view its news-specific parts: the form, the select that feeds it and the
 * cells of a line. LoadRows streams the result, so each CNewsRecord goes to InsertRow as it
 * arrives.
 */
#include "bench_news_view.h"

#include "articles/news_record.h"
#include "shell/qt_text.h"

void CBenchNewsView::BuildForm() {
    title_ = QStringLiteral("news");
    columns_string_ = 156;
    BuildStandardForm(1083, 500, 260, 0, {{1005, QStringLiteral("增加")}});
}

bool CBenchNewsView::LoadRows() {
    return StreamRows<CNewsRecord>(CNewsRecord().SelectSql(),
                                   [this](const CNewsRecord& record) { InsertRow(record); });
}

QStringList CBenchNewsView::RowCells(const CRecord& record) const {
    // The order must match the columns of string 156. A publish value other than exactly Y shows
    // as 否.
    return {ToQString(record.GetString(u"title")),
            ToQString(record.GetString(u"newskey")),
            record.GetString(u"publish") == u"Y" ? QStringLiteral("是") : QStringLiteral("否"),
            ToQString(record.GetString(u"newsdate")),
            ToQString(record.GetString(u"posttime")),
            ToQString(record.GetString(u"name"))};
}

std::unique_ptr<CRecord> CBenchNewsView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CNewsRecord>(static_cast<int>(id));
}
