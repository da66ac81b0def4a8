/*
 * Turns tab-separated text into two captions and a list of named colours. Standard parses the
 * embedded text once and shares the result, while Parse builds a fresh palette from the text it is
 * given. Entries keep the order of their lines, and that order is the index IndexOf returns.
 */
#include "site/colour_palette.h"

#include <QStringList>

#include <cstddef>
#include <optional>

// Generated from resources/colours.txt at build time.
extern const char kColourPaletteText[];
extern const std::size_t kColourPaletteText_size;

namespace {

std::optional<std::uint32_t> ParseRgb(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    std::uint32_t colour = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint value = parts[i].trimmed().toUInt(&ok);
        if (!ok || value > 255) {
            return std::nullopt;
        }
        // The first part lands in the lowest byte: "255,128,0" gives 255 | 128 << 8, which is
        // 0x000080FF.
        colour |= static_cast<std::uint32_t>(value) << (8 * i);
    }
    return colour;
}

}  // namespace

// A colour listed twice gives its first position.
int CColourPalette::IndexOf(std::uint32_t colour) const {
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].colour == colour) {
            return i;
        }
    }
    return -1;
}

const CColourPalette& CColourPalette::Standard() {
    static const CColourPalette palette =
        Parse(std::string_view(kColourPaletteText, kColourPaletteText_size));
    return palette;
}

CColourPalette CColourPalette::Parse(std::string_view content) {
    CColourPalette palette;
    const QString text = QString::fromUtf8(content.data(), static_cast<qsizetype>(content.size()));
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Lets files with CR LF line ends through: a CR left on would end up in a caption and make
        // an empty line look filled.
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            continue;
        }
        if (fields[0] == QLatin1String("caption")) {
            // A repeated caption line replaces the earlier one; without a line the caption stays
            // empty.
            if (fields[1] == QLatin1String("automatic")) {
                palette.automatic_caption_ = fields[2];
            } else if (fields[1] == QLatin1String("more")) {
                palette.more_caption_ = fields[2];
            }
        } else if (fields[0] == QLatin1String("colour")) {
            if (const std::optional<std::uint32_t> colour = ParseRgb(fields[2])) {
                palette.entries_.push_back({fields[1], *colour});
            }
        }
    }
    return palette;
}
