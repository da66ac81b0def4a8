/*
 * Keeps a row as two parallel parts: names_ maps a column name to a place, and values_ holds the
 * text at that place. The getters look the place up and fall back to an empty text or 0 when there
 * is none. names_ may be shared between records, so SetString copies it before adding a column,
 * and ValuesFor moves a record over to another set. The statement methods are defaults for table
 * classes to override.
 */
#include "data/record.h"

#include "data/utf.h"

void CRecord::SetBinary(std::u16string_view, const char*, std::size_t) {}

std::u16string CRecord::ColumnList() const {
    return {};
}

std::u16string CRecord::SelectSql() const {
    // The text ends in "where ", so a condition has to be appended before it is a full statement.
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
    const std::size_t place = names_ ? names_->Find(name) : CColumnNames::kMissing;
    return place == CColumnNames::kMissing ? std::u16string() : values_[place];
}

void CRecord::SetString(std::u16string_view name, std::u16string_view text) {
    std::size_t place = names_ ? names_->Find(name) : CColumnNames::kMissing;
    if (place == CColumnNames::kMissing) {
        // A new column: the names become this record's own unless nobody else holds them.
        if (!names_) {
            names_ = std::make_shared<CColumnNames>();
        } else if (names_.use_count() > 1) {
            // Adding to a shared set would give the other holders a name whose place lies past the
            // end of their values_.
            names_ = std::make_shared<CColumnNames>(*names_);
        }
        place = names_->Add(std::u16string(name));
        // Keeps one value per name; the lookups index values_ without a range check.
        values_.resize(names_->Size());
    }
    values_[place].assign(text);
}

std::map<std::u16string, std::u16string, std::less<>> CRecord::Columns() const {
    std::map<std::u16string, std::u16string, std::less<>> columns;
    for (std::size_t place = 0; names_ && place < names_->Size(); ++place) {
        columns.emplace(names_->Name(place), values_[place]);
    }
    return columns;
}

std::vector<std::u16string>* CRecord::ValuesFor(const std::shared_ptr<CColumnNames>& names) {
    if (names_ == names) {
        return &values_;
    }
    // All names are checked before any value moves, so a refusal leaves the record as it was.
    for (std::size_t place = 0; names_ && place < names_->Size(); ++place) {
        if (names->Find(names_->Name(place)) == CColumnNames::kMissing) {
            return nullptr;
        }
    }
    // Columns the record lacks stay empty. With own names id, name and wanted names name, town,
    // id, the values move to places 2 and 0, and place 1 is empty.
    std::vector<std::u16string> laid_out(names->Size());
    for (std::size_t place = 0; names_ && place < names_->Size(); ++place) {
        laid_out[names->Find(names_->Name(place))] = std::move(values_[place]);
    }
    names_ = names;
    values_ = std::move(laid_out);
    return &values_;
}

int CRecord::GetInt(std::u16string_view name) const {
    const std::size_t place = names_ ? names_->Find(name) : CColumnNames::kMissing;
    return place == CColumnNames::kMissing ? 0 : ParseLeadingIntClamped(values_[place]);
}

std::int64_t CRecord::GetInt64(std::u16string_view name) const {
    const std::size_t place = names_ ? names_->Find(name) : CColumnNames::kMissing;
    return place == CColumnNames::kMissing ? 0 : ParseLeadingInt(values_[place]);
}

void CRecord::SetInt(std::u16string_view name, std::int64_t value) {
    SetString(name, IntToText(value));
}

std::u16string CRecord::KeyColumn() const {
    return u"id";
}

bool CRecord::HasColumn(std::u16string_view name) const {
    return names_ && names_->Find(name) != CColumnNames::kMissing;
}

std::u16string CRecord::KeyedSelect(std::u16string_view select, std::u16string_view key_clause,
                                    std::u16string_view key_column) const {
    std::u16string statement(select);
    // A missing key column also reads as 0 and drops the clause. With key 7, "select * from t" and
    // " where id = " give "select * from t where id = 7".
    if (const std::int64_t key = GetInt64(key_column); key != 0) {
        statement.append(key_clause);
        statement += IntToText(key);
    }
    return statement;
}
