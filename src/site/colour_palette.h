#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <string_view>

// The colours the colour picker offers, in cell order, and the captions of its two boxes, as
// kept in resources/colours.txt.
class CColourPalette {
  public:
    struct Entry {
        QString name;              // also the cell's tooltip
        std::uint32_t colour = 0;  // 0x00BBGGRR
    };

    const QList<Entry>& Entries() const { return entries_; }
    const QString& AutomaticCaption() const { return automatic_caption_; }
    const QString& MoreCaption() const { return more_caption_; }
    // The cell holding the colour, or -1.
    int IndexOf(std::uint32_t colour) const;

    // The program's palette, read from the embedded resource on first use.
    static const CColourPalette& Standard();

    // Reads the file format: UTF-8 lines "caption<TAB>automatic|more<TAB>text" and
    // "colour<TAB>name<TAB>red,green,blue"; empty lines and lines starting with '#' are comments,
    // anything malformed is skipped.
    static CColourPalette Parse(std::string_view content);

  private:
    QList<Entry> entries_;
    QString automatic_caption_;
    QString more_caption_;
};
