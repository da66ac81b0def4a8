#include "music/album_notes.h"

#include "data/text_split.h"

std::u16string PackAlbumNotes(const std::vector<AlbumNote>& notes) {
    std::u16string text;
    for (const AlbumNote& note : notes) {
        text += note.label + u"|" + note.content + u"\r\n";
    }
    if (!text.empty()) {
        text.resize(text.size() - 2);
    }
    return text;
}

std::vector<AlbumNote> UnpackAlbumNotes(std::u16string_view text) {
    std::vector<AlbumNote> notes;
    for (const std::u16string& piece : SplitText(text, u"\r\n")) {
        const std::size_t bar = piece.find(u'|');
        if (bar == std::u16string::npos) {
            notes.push_back({std::u16string(), piece});
        } else {
            notes.push_back({piece.substr(0, bar), piece.substr(bar + 1)});
        }
    }
    return notes;
}
