#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

// Colours the HTML of a multi-line text box: tags, attribute names, quoted attribute values,
// character entities and comments. A comment or a tag may run over several lines; the state of
// the line's end carries it to the next. It only colours: the text itself is never changed.
class CHtmlHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit CHtmlHighlighter(QTextDocument* document);

    // The formats, for whoever wants to tell the parts apart (the tests among them).
    const QTextCharFormat& TagFormat() const { return tag_; }
    const QTextCharFormat& AttributeFormat() const { return attribute_; }
    const QTextCharFormat& ValueFormat() const { return value_; }
    const QTextCharFormat& EntityFormat() const { return entity_; }
    const QTextCharFormat& CommentFormat() const { return comment_; }

  protected:
    void highlightBlock(const QString& text) override;

  private:
    // Where a line ends: in plain text, inside a comment, inside a tag (after its name), or
    // inside a quoted attribute value.
    enum State { kText = 0, kComment = 1, kInTag = 2, kInDoubleQuote = 3, kInSingleQuote = 4 };

    // Colours the text from position on as the inside of a tag; returns where the tag ends (just
    // after its ">"), or the line's length, with the state left for the next line.
    int HighlightTagBody(const QString& text, int position, State& state);
    void HighlightEntities(const QString& text, int from, int to);

    QTextCharFormat tag_;
    QTextCharFormat attribute_;
    QTextCharFormat value_;
    QTextCharFormat entity_;
    QTextCharFormat comment_;
};
