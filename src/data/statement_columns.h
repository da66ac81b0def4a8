#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A column and the expression a statement stores into it, as the table class wrote them: a
// quoted, escaped text, a number, or an expression of the server's (NOW()).
struct ColumnValue {
    std::u16string column;
    std::u16string expression;
};

// The pieces of a table class's update, "update <table> set <column>=<expression>,... where
// <condition>", so that a save can send only the columns it changed, with the same expressions.
struct UpdateParts {
    // "update <table> set ".
    std::u16string head;
    std::vector<ColumnValue> values;
    // What follows " where " (the key clause).
    std::u16string condition;

    // The expression stored into the column; null when the update does not write it.
    const std::u16string* Find(std::u16string_view column) const;
};

// Nothing when the statement has another shape (a replace, an empty statement).
std::optional<UpdateParts> SplitUpdate(std::u16string_view statement);

// The pieces of "insert into <table>(<columns>) values(<expressions>)", in the insert's order.
// Nothing when the statement has another shape or the counts differ.
std::optional<std::vector<ColumnValue>> SplitInsert(std::u16string_view statement);

// True when the expression is a constant the statement spells out (a quoted text, a number),
// not something the server works out when it runs (NOW()).
bool IsLiteral(std::u16string_view expression);
