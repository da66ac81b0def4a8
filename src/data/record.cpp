#include "data/record.h"

#include <limits>

#include "data/utf.h"

void CRecord::SetBinary(std::u16string_view, const char*, std::size_t) {}

std::u16string CRecord::ColumnList() const {
    return {};
}

std::u16string CRecord::SelectSql() const {
    return u"select * from " + TableName() + u" where ";
}

std::u16string CRecord::UpdateSql() const {
    return {};
}

std::u16string CRecord::DeleteSql() const {
    return {};
}

std::u16string CRecord::InsertSql() const {
    return {};
}

std::u16string CRecord::TableName() const {
    return {};
}

std::u16string CRecord::GetString(std::u16string_view name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? std::u16string() : found->second;
}

void CRecord::SetString(std::u16string_view name, std::u16string_view text) {
    const auto found = values_.find(name);
    if (found == values_.end()) {
        values_.emplace(std::u16string(name), std::u16string(text));
    } else {
        found->second.assign(text);
    }
}

int CRecord::GetInt(std::u16string_view name) const {
    const std::int64_t value = GetInt64(name);
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

std::int64_t CRecord::GetInt64(std::u16string_view name) const {
    const auto found = values_.find(name);
    return found == values_.end() ? 0 : ParseLeadingInt(found->second);
}

void CRecord::SetInt(std::u16string_view name, std::int64_t value) {
    SetString(name, IntToText(value));
}

std::u16string CRecord::KeyColumn() const {
    return u"id";
}

bool CRecord::HasColumn(std::u16string_view name) const {
    return values_.find(name) != values_.end();
}

std::u16string CRecord::KeyedSelect(std::u16string_view select, std::u16string_view key_clause,
                                    std::u16string_view key_column) const {
    std::u16string statement(select);
    if (const std::int64_t key = GetInt64(key_column); key != 0) {
        statement.append(key_clause);
        statement += IntToText(key);
    }
    return statement;
}
