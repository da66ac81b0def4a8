#pragma once

#include <string>
#include <vector>

// The small integer codes of the music tables and their texts. Every text comes from the string
// resources; the numbers are what the site stores.

// The fixed disks rows that group songs outside albums: a song of a category is a song whose
// diskid is that row's id.
struct SongCategory {
    static constexpr int kVideoFiles = 10;
    static constexpr int kAudioFiles = 11;
    static constexpr int kMusicVideos = 15;
    static constexpr int kFanKaraoke = 16;
    static constexpr int kSingles = 20;
    static constexpr int kCovers = 21;
    static constexpr int kCoveredByOthers = 22;
    static constexpr int kWrittenForOthers = 23;

    // The caption of a category (string 150); empty for an id that is no category.
    static std::u16string Caption(int id);
};

// One entry of a code table, as a drop-down list shows it: label as text, value as item data.
struct MusicCode {
    int value = 0;
    std::u16string label;

    bool operator==(const MusicCode&) const = default;
};

// The label of a language or album-kind code; only the low byte counts, and a code outside the
// language list gives the empty text.
std::u16string LanguageLabel(int code);
// The languages a song is edited with: the language list's entries 1 to 4, ascending.
std::vector<MusicCode> SongLanguages();
// The album kinds a list offers: "all albums" (string 217) as 0, then the whole language list,
// ascending.
std::vector<MusicCode> AlbumKinds();
// The media formats of songtype: strings 242 to 249 as 1 to 8.
std::vector<MusicCode> MediaFormats();
// The media kinds of an audio/video file, stored as its diskid: "音频" 11, then "视频" 10.
std::vector<MusicCode> MediaKinds();
