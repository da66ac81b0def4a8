#pragma once

#include <string>
#include <string_view>
#include <vector>

// The notes of an album ("其他说明"): label/content pairs kept packed in disks.description.
struct AlbumNote {
    std::u16string label;
    std::u16string content;

    bool operator==(const AlbumNote&) const = default;
};

// The character that ends a note's label in its packed form.
inline constexpr char16_t kAlbumNoteSeparator = u'|';

// What keeps a note from coming back unchanged after packing: the separator in its label (the
// first one ends the label), or CR LF in its label or content (it ends a note). A lone CR or LF
// does no harm.
enum class AlbumNoteFault { kNone, kSeparatorInLabel, kLineBreak };
AlbumNoteFault FindAlbumNoteFault(const AlbumNote& note);

// Each note as label + "|" + content, joined by CR LF with no CR LF at the end; no notes give
// the empty text. A note without a label whose content holds no "|" is written as its content
// alone, as the site writes such a line, so that it reads back the same without a "|" added.
std::u16string PackAlbumNotes(const std::vector<AlbumNote>& notes);
// Splits at every CR LF (empty pieces are dropped); a piece's label is the text before its first
// "|" and its content the rest; a piece without "|" is all content with an empty label.
std::vector<AlbumNote> UnpackAlbumNotes(std::u16string_view text);
