/*
 * Colours HTML line by line with a small state machine. highlightBlock takes up the state the
 * previous line ended in, moves between plain text, comments and tags until the line is used up,
 * and stores the state it ends in. HighlightTagBody takes over after a tag's name and hands back
 * when the tag closes or the line runs out. Qt goes on to the next line when the stored state
 * changes, so opening a comment recolours the lines below it.
 */
#include "shell/html_highlighter.h"

#include <QColor>
#include <QRegularExpression>

namespace {

bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u':' || c == u'.';
}

// A "<" opens a tag only before a name, an end tag's "/", or a declaration's "!" or "?"; any
// other "<" (as in "a < b") is text, as a browser reads it.
bool OpensTag(const QString& text, int position) {
    // A "<" that ends the line has no character after it to judge by, so it counts as text.
    if (position + 1 >= text.size()) {
        return false;
    }
    const QChar next = text.at(position + 1);
    return next.isLetter() || next == u'/' || next == u'!' || next == u'?';
}

QTextCharFormat Coloured(const QColor& colour, bool italic = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontItalic(italic);
    return format;
}

}  // namespace

CHtmlHighlighter::CHtmlHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document),
      tag_(Coloured(QColor(0x1f, 0x4f, 0xa8))),
      attribute_(Coloured(QColor(0xa3, 0x15, 0x15))),
      value_(Coloured(QColor(0x0a, 0x7d, 0x32))),
      entity_(Coloured(QColor(0x8a, 0x4b, 0x00))),
      comment_(Coloured(QColor(0x80, 0x80, 0x80), true)) {}

void CHtmlHighlighter::highlightBlock(const QString& text) {
    // Qt reports -1 for the first line and for a line whose predecessor has no state yet; both
    // start as plain text.
    auto state = static_cast<State>(previousBlockState() < 0 ? kText : previousBlockState());
    const int length = static_cast<int>(text.size());
    int position = 0;
    while (position < length) {
        // For a comment opened on this line, position is still at its "<". In "<!--a-->b" the
        // "-->" is found at 5, so 0 to 7 are coloured and text resumes at 8. Without a "-->" the
        // rest of the line is comment and the state stays.
        if (state == kComment) {
            const int end = static_cast<int>(text.indexOf(QStringLiteral("-->"), position));
            const int stop = end < 0 ? length : end + 3;
            setFormat(position, stop - position, comment_);
            position = stop;
            if (end >= 0) {
                state = kText;
            }
            continue;
        }
        if (state != kText) {
            position = HighlightTagBody(text, position, state);
            continue;
        }
        // In "a < b <i>" the "<" at 2 is followed by a space and skipped; the one at 6 opens a
        // tag.
        int open = static_cast<int>(text.indexOf(u'<', position));
        while (open >= 0 && !OpensTag(text, open)) {
            open = static_cast<int>(text.indexOf(u'<', open + 1));
        }
        // Entities are looked for only in the text before the tag; one inside an attribute value
        // keeps the value's colour.
        HighlightEntities(text, position, open < 0 ? length : open);
        if (open < 0) {
            break;
        }
        // This comes before the name is read, because "<!" would otherwise pass for a declaration.
        // position stays on the "<" so that the comment colour covers the opening too.
        if (QStringView(text).mid(open).startsWith(u"<!--")) {
            state = kComment;
            position = open;
            continue;
        }
        // OpensTag has made sure that a character follows the "<", so reading at name_end stays
        // within the line. For "</div>" name_end goes from 1 to 2 to 5, and the ">" is left to
        // HighlightTagBody.
        int name_end = open + 1;
        if (text.at(name_end) == u'/' || text.at(name_end) == u'!' || text.at(name_end) == u'?') {
            ++name_end;
        }
        while (name_end < length && IsNameChar(text.at(name_end))) {
            ++name_end;
        }
        setFormat(open, name_end - open, tag_);
        state = kInTag;
        position = name_end;
    }
    // An empty line skips the loop and passes its state on unchanged, so a comment or tag carries
    // across blank lines.
    setCurrentBlockState(state);
}

int CHtmlHighlighter::HighlightTagBody(const QString& text, int position, State& state) {
    const int length = static_cast<int>(text.size());
    bool after_equals = false;
    while (position < length) {
        // The opening quote is already coloured, on this line or an earlier one, so the search
        // finds the closing one. A ">" inside the quotes therefore does not end the tag.
        if (state == kInDoubleQuote || state == kInSingleQuote) {
            const QChar quote = state == kInDoubleQuote ? u'"' : u'\'';
            const int end = static_cast<int>(text.indexOf(quote, position));
            const int stop = end < 0 ? length : end + 1;
            setFormat(position, stop - position, value_);
            position = stop;
            if (end >= 0) {
                state = kInTag;
                after_equals = false;
            }
            continue;
        }
        const QChar c = text.at(position);
        if (c == u'>') {
            setFormat(position, 1, tag_);
            state = kText;
            return position + 1;
        }
        // A "/" closes the tag only with ">" right after it; elsewhere, as in href=/a/b, it
        // belongs to the word.
        if (c == u'/' && position + 1 < length && text.at(position + 1) == u'>') {
            setFormat(position, 2, tag_);
            state = kText;
            return position + 2;
        }
        if (c == u'"' || c == u'\'') {
            setFormat(position, 1, value_);
            state = c == u'"' ? kInDoubleQuote : kInSingleQuote;
            ++position;
            continue;
        }
        if (c == u'=') {
            after_equals = true;
            ++position;
            continue;
        }
        if (c.isSpace()) {
            ++position;
            continue;
        }
        // An attribute name, or a value without quotes after "=".
        int end = position;
        // With "width=80>" the first run stops at "=" and gets the attribute colour; the second,
        // "80", stops at ">" and gets the value colour.
        while (end < length) {
            const QChar d = text.at(end);
            if (d.isSpace() || d == u'=' || d == u'>' || d == u'"' || d == u'\'' ||
                (d == u'/' && end + 1 < length && text.at(end + 1) == u'>')) {
                break;
            }
            ++end;
        }
        // Each character that stops the scan was handled further up, so a run has at least one
        // character. This keeps the outer loop moving should the two sets of checks ever differ.
        if (end == position) {
            ++end;
        }
        setFormat(position, end - position, after_equals ? value_ : attribute_);
        after_equals = false;
        position = end;
    }
    return length;
}

void CHtmlHighlighter::HighlightEntities(const QString& text, int from, int to) {
    static const QRegularExpression entity(
        QStringLiteral("&(?:#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    QRegularExpressionMatchIterator matches = entity.globalMatch(text, from);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Matches come in ascending order, so the first one beyond the limit ends the search.
        if (match.capturedStart() >= to || match.capturedEnd() > to) {
            break;
        }
        setFormat(static_cast<int>(match.capturedStart()), static_cast<int>(match.capturedLength()),
                  entity_);
    }
}
