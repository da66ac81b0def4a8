/*
 * Pins the fixed tables behind the music screens: category captions, media formats and kinds, song
 * languages and album kinds. The numbers are what the database stores, so changing one would give
 * existing rows another meaning. The order matters as well, because the lists are compared entry
 * by entry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/music_codes.h"

namespace {

// Video and audio files are two ids with one shared caption. An id that is no category, such as 1
// or 100, gives an empty text and not an error.
TEST(MusicCodesTest, CategoryCaptionsComeFromTheirString) {
    struct Case {
        int id;
        std::u16string caption;
    };
    const Case cases[] = {
        {SongCategory::kVideoFiles, u"音频视频"},
        {SongCategory::kAudioFiles, u"音频视频"},
        {SongCategory::kMusicVideos, u"MTV"},
        {SongCategory::kFanKaraoke, u"Zavu迷K歌"},
        {SongCategory::kSingles, u"单曲"},
        {SongCategory::kCovers, u"翻唱歌曲"},
        {SongCategory::kCoveredByOthers, u"被翻唱歌曲"},
        {SongCategory::kWrittenForOthers, u"写给别人的歌曲"},
        {1, u""},
        {100, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SongCategory::Caption(c.id), c.caption) << c.id;
    }
}

TEST(MusicCodesTest, CodeTablesHoldTheStoredValuesInOrder) {
    EXPECT_EQ(MediaFormats(), (std::vector<MusicCode>{{1, u"MP3"},
                                                      {2, u"Midi"},
                                                      {3, u"Wav"},
                                                      {4, u"Mpg"},
                                                      {5, u"Rm"},
                                                      {6, u"Wma"},
                                                      {7, u"Wmv"},
                                                      {8, u"Mov"}}));
    // Audio comes first although its code is the higher one, so this table must not be sorted by
    // code.
    EXPECT_EQ(MediaKinds(), (std::vector<MusicCode>{{11, u"音频"}, {10, u"视频"}}));
    EXPECT_EQ(SongLanguages(),
              (std::vector<MusicCode>{{1, u"国语"}, {2, u"粤语"}, {3, u"英语"}, {4, u"台语"}}));
    const std::vector<MusicCode> kinds = AlbumKinds();
    // Codes 0 to 12 without a gap, so position and code agree, as entry 5 shows.
    ASSERT_EQ(kinds.size(), 13u);
    EXPECT_EQ(kinds.front(), (MusicCode{0, u"所有专辑"}));
    EXPECT_EQ(kinds[5], (MusicCode{5, u"电台宣传单曲"}));
    EXPECT_EQ(kinds.back(), (MusicCode{12, u"单曲"}));
}

// 258 - 256 = 2, so it reads like code 2. Labels cover the album kinds too, which is why 7 has one
// although it is no song language.
TEST(MusicCodesTest, LanguageLabelsUseTheLowByte) {
    EXPECT_EQ(LanguageLabel(2), u"粤语");
    EXPECT_EQ(LanguageLabel(258), u"粤语");
    EXPECT_EQ(LanguageLabel(7), u"电影原声大碟");
    // Code 0 has a caption in the kinds list, but as the language of a row it means none.
    EXPECT_EQ(LanguageLabel(0), u"");
    EXPECT_EQ(LanguageLabel(13), u"");
}

}  // namespace
