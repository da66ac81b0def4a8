/*
 * Turns label/content notes into one text and back. PackAlbumNotes checks nothing itself, so a
 * note that would not survive the trip has to be caught with FindAlbumNoteFault first.
 */
#include "music/album_notes.h"

#include "data/text_split.h"

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

}  // namespace

AlbumNoteFault FindAlbumNoteFault(const AlbumNote& note) {
    if (note.label.find(kAlbumNoteSeparator) != std::u16string::npos) {
        return AlbumNoteFault::kSeparatorInLabel;
    }
    if (note.label.find(kLineBreak) != std::u16string::npos ||
        note.content.find(kLineBreak) != std::u16string::npos) {
        return AlbumNoteFault::kLineBreak;
    }
    return AlbumNoteFault::kNone;
}

std::u16string PackAlbumNotes(const std::vector<AlbumNote>& notes) {
    std::u16string text;
    for (const AlbumNote& note : notes) {
        // A wholly empty note is not bare: it becomes "|", since an empty piece would be dropped
        // on reading. Unlabelled content "a|b" becomes "|a|b", which splits at the first bar into
        // an empty label and "a|b".
        const bool bare = note.label.empty() && !note.content.empty() &&
                          note.content.find(kAlbumNoteSeparator) == std::u16string::npos;
        if (!bare) {
            text += note.label + kAlbumNoteSeparator;
        }
        text += note.content + std::u16string(kLineBreak);
    }
    // Each note added a CR LF, so the text is empty only without notes.
    if (!text.empty()) {
        text.resize(text.size() - 2);
    }
    return text;
}

std::vector<AlbumNote> UnpackAlbumNotes(std::u16string_view text) {
    std::vector<AlbumNote> notes;
    for (const std::u16string& piece : SplitText(text, kLineBreak)) {
        const std::size_t bar = piece.find(kAlbumNoteSeparator);
        if (bar == std::u16string::npos) {
            notes.push_back({std::u16string(), piece});
        } else {
            notes.push_back({piece.substr(0, bar), piece.substr(bar + 1)});
        }
    }
    return notes;
}
