/*
 * Takes an update or insert statement apart into columns and the expressions stored into them.
 * WalkTopLevel steps over quoted texts and parentheses, and SplitList and FindTopLevelWord both
 * stand on it, so a comma or keyword inside a value does not divide the statement. SplitUpdate and
 * SplitInsert check the expected shape step by step and give nothing at the first mismatch. The
 * pieces are views into the caller's text until they are copied into the results.
 */
#include "data/statement_columns.h"

namespace {

char16_t Lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The word must be given in lower case, since just the text is folded. The length check comes
// first to keep text[at + i] in range.
bool StartsWithWord(std::u16string_view text, std::size_t at, std::u16string_view word) {
    if (at + word.size() > text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// A column name without its back quotes.
std::u16string ColumnName(std::u16string_view text) {
    text = Trim(text);
    if (text.size() >= 2 && text.front() == u'`' && text.back() == u'`') {
        text = text.substr(1, text.size() - 2);
    }
    return std::u16string(text);
}

// Walks a statement outside its quoted texts (where "''" and "\x" are escapes) and its
// parentheses: calls at(position) for each character at the top level, until it returns false.
template <typename At>
bool WalkTopLevel(std::u16string_view text, At&& at) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            // To the closing quote.
            for (++i; i < text.size(); ++i) {
                // A backslash takes the next character with it, so the quote in 'it\'s' does not
                // end the text; between back quotes it is an ordinary character.
                if (c != u'`' && text[i] == u'\\') {
                    ++i;
                } else if (text[i] == c) {
                    // A doubled quote is passed as a pair: 'a''b' ends at its last quote, not at
                    // the one after a.
                    if (i + 1 < text.size() && text[i + 1] == c) {
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            // A backslash at the very end moves i one past the size, hence >= and not ==.
            if (i >= text.size()) {
                return false;
            }
            continue;
        }
        if (c == u'(') {
            ++depth;
            continue;
        }
        if (c == u')') {
            if (--depth < 0) {
                return false;
            }
            continue;
        }
        // A stop asked for by the callback counts as success, whatever follows in the text; false
        // means that the quotes or parentheses do not close.
        if (depth == 0 && !at(i)) {
            return true;
        }
    }
    return depth == 0;
}

// The pieces of a list separated by top-level commas; nothing when the quotes or parentheses
// do not close.
std::optional<std::vector<std::u16string_view>> SplitList(std::u16string_view list) {
    std::vector<std::u16string_view> pieces;
    std::size_t start = 0;
    const bool closed = WalkTopLevel(list, [&](std::size_t i) {
        if (list[i] == u',') {
            pieces.push_back(Trim(list.substr(start, i - start)));
            start = i + 1;
        }
        return true;
    });
    if (!closed) {
        return std::nullopt;
    }
    // The last piece has no comma after it, so an empty list gives one empty piece, not none.
    pieces.push_back(Trim(list.substr(start)));
    return pieces;
}

// Where the top-level word (" where ", ...) begins; npos when it is not there.
std::size_t FindTopLevelWord(std::u16string_view text, std::size_t from, std::u16string_view word) {
    std::size_t found = std::u16string_view::npos;
    WalkTopLevel(text, [&](std::size_t i) {
        // The walk begins at the start of the text even when from lies further on, because the
        // quotes and parentheses before it must be counted too.
        if (i >= from && StartsWithWord(text, i, word)) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace

const std::u16string* UpdateParts::Find(std::u16string_view column) const {
    // Names are compared exactly, case included, and the first match wins. The pointer leads into
    // values and holds only while that vector is unchanged.
    for (const ColumnValue& value : values) {
        if (value.column == column) {
            return &value.expression;
        }
    }
    return nullptr;
}

std::optional<UpdateParts> SplitUpdate(std::u16string_view statement) {
    statement = Trim(statement);
    if (!StartsWithWord(statement, 0, u"update ")) {
        return std::nullopt;
    }
    const std::size_t set = FindTopLevelWord(statement, 0, u" set ");
    const std::size_t where =
        set == std::u16string_view::npos ? set : FindTopLevelWord(statement, set, u" where ");
    if (where == std::u16string_view::npos) {
        return std::nullopt;
    }
    // In "update t set a=1,b='x, y' where id=3", " set " is found at 8 and is five long, so the
    // values start at 13; " where " at 25 leaves them 12 characters, and its own seven put the
    // condition at 32.
    const std::size_t values_start = set + 5;
    const auto assignments = SplitList(statement.substr(values_start, where - values_start));
    if (!assignments) {
        return std::nullopt;
    }
    UpdateParts parts;
    parts.head = std::u16string(statement.substr(0, values_start));
    for (const std::u16string_view assignment : *assignments) {
        const std::size_t equals = assignment.find(u'=');
        if (equals == std::u16string_view::npos) {
            return std::nullopt;
        }
        parts.values.push_back(ColumnValue{ColumnName(assignment.substr(0, equals)),
                                           std::u16string(Trim(assignment.substr(equals + 1)))});
    }
    parts.condition = std::u16string(Trim(statement.substr(where + 7)));
    return parts;
}

std::optional<std::vector<ColumnValue>> SplitInsert(std::u16string_view statement) {
    statement = Trim(statement);
    if (!StartsWithWord(statement, 0, u"insert into ")) {
        return std::nullopt;
    }
    const std::size_t names_open = statement.find(u'(');
    const std::size_t names_close =
        names_open == std::u16string_view::npos ? names_open : statement.find(u')', names_open);
    const std::size_t values = names_close == std::u16string_view::npos
                                   ? names_close
                                   : FindTopLevelWord(statement, names_close, u"values");
    if (values == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::size_t values_open = statement.find(u'(', values);
    // The statement must end with the closing parenthesis, so a trailing semicolon gives nothing.
    // With a second row, "values(1),(2)", the text between the outer parentheses is "1),(2", which
    // SplitList refuses for its unmatched parenthesis.
    if (values_open == std::u16string_view::npos || statement.back() != u')') {
        return std::nullopt;
    }
    const auto names = SplitList(statement.substr(names_open + 1, names_close - names_open - 1));
    const auto expressions =
        SplitList(statement.substr(values_open + 1, statement.size() - values_open - 2));
    if (!names || !expressions || names->size() != expressions->size()) {
        return std::nullopt;
    }
    std::vector<ColumnValue> columns;
    for (std::size_t i = 0; i < names->size(); ++i) {
        columns.push_back(ColumnValue{ColumnName((*names)[i]), std::u16string((*expressions)[i])});
    }
    return columns;
}

bool IsLiteral(std::u16string_view expression) {
    expression = Trim(expression);
    if (expression.empty()) {
        return false;
    }
    if (expression.front() == u'\'') {
        return expression.size() >= 2 && expression.back() == u'\'';
    }
    // After an optional minus, digits alone are accepted: -12 passes, a lone minus or NULL does
    // not.
    std::size_t i = expression.front() == u'-' ? 1 : 0;
    if (i == expression.size()) {
        return false;
    }
    for (; i < expression.size(); ++i) {
        if (expression[i] < u'0' || expression[i] > u'9') {
            return false;
        }
    }
    return true;
}
