/*
 * Builds the value and label pairs that drop-down lists show for music codes, taking labels from
 * string resources and the shared language list.
 */
#include "music/music_codes.h"

#include "data/lookup_list.h"
#include "data/string_table.h"
#include "data/typed_section.h"

namespace {

constexpr int kCategoryCaptions = 150;
constexpr int kAllAlbums = 217;
constexpr int kAudioLabel = 220;
constexpr int kVideoLabel = 221;
constexpr int kFirstMediaFormat = 242;
constexpr int kMediaFormatCount = 8;
constexpr int kSongLanguageLast = 4;

}  // namespace

std::u16string SongCategory::Caption(int id) {
    return SectionForType(kCategoryCaptions, id);
}

std::u16string LanguageLabel(int code) {
    return LanguageList().LookupLabel(code & 0xFF);
}

std::vector<MusicCode> SongLanguages() {
    std::vector<MusicCode> codes;
    for (const auto& [value, label] : LanguageList().Items()) {
        // The list also holds album kinds, so entries above 4 are left out here while AlbumKinds
        // keeps them.
        if (value >= 1 && value <= kSongLanguageLast) {
            codes.push_back({value, label});
        }
    }
    return codes;
}

std::vector<MusicCode> AlbumKinds() {
    // The value 0 fits DisksSql, which adds no language condition for it.
    std::vector<MusicCode> codes{{0, CStringTable::Get(kAllAlbums)}};
    for (const auto& [value, label] : LanguageList().Items()) {
        codes.push_back({value, label});
    }
    return codes;
}

std::vector<MusicCode> MediaFormats() {
    std::vector<MusicCode> codes;
    for (int value = 1; value <= kMediaFormatCount; ++value) {
        // Codes count from 1 and strings from 242: code 1 takes 242 + 1 - 1 = 242, code 8 takes
        // 249.
        codes.push_back({value, CStringTable::Get(kFirstMediaFormat + value - 1)});
    }
    return codes;
}

std::vector<MusicCode> MediaKinds() {
    return {{SongCategory::kAudioFiles, CStringTable::Get(kAudioLabel)},
            {SongCategory::kVideoFiles, CStringTable::Get(kVideoLabel)}};
}
