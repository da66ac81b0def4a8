/*
 * Builds the list of stored rows on which the editors are opened. Each case joins insert
 * statements full of awkward values with a factory that opens the matching dialog on the key of
 * the inserted row. One builder per area composes its SQL as plain text, passing text values
 * through Literal and numbers through IntToText, and AllEditorCases runs the builders once and
 * keeps the joined list. Nothing here runs SQL or creates a dialog: whoever uses a case has to
 * execute its statements in order first, then call open with the key of the last insert.
 */
#include "editor_cases.h"

#include <cctype>

#include "admins/admin_dlg.h"
#include "articles/article_dlg.h"
#include "articles/news_dlg.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "forum/announcement_dlg.h"
#include "forum/friend_link_dlg.h"
#include "music/album_dlg.h"
#include "music/song_dlg.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "polls/poll_dlg.h"
#include "polls/poll_option_dlg.h"
#include "stars/star_dlg.h"

// Every kind of line end is followed by words that name it, so a failed comparison shows which one
// was changed. The escapes take exactly four or eight hex digits, so the letters right behind them
// stay text. The emoji is outside the basic plane and fills two char16_t units, which shows up
// code that cuts or counts by unit.
const std::u16string kHardText =
    u"first\nbare LF\rbare CR\r\nCR LF\u00a0no-break\u2028line sep\u2029para sep \U0001F3B5 end  ";
// Blanks stand at both ends, so trimming on either side shows. U+2028 is kept on purpose of the
// content: it is neither CR nor LF, yet an edit field may treat it as a line end.
const std::u16string kHardLine = u" lead\u00a0no-break \U0001F3B5 \u2028trail  ";

// Replaces byte by byte, so the length stays the same: "news dated 2008-13-45" becomes
// "news_dated_2008_13_45". Names that differ only in punctuation of equal length come out equal,
// and gtest wants unique names for the parameters of a suite, so tell cases apart by letters,
// digits or length.
std::string EditorCaseTestName(const EditorCase& c) {
    std::string name;
    for (const char letter : c.name) {
        // The cast is needed because isalnum is undefined for negative values, and a byte of a
        // non-ASCII UTF-8 character is negative where char is signed.
        name += std::isalnum(static_cast<unsigned char>(letter)) ? letter : '_';
    }
    return name;
}

// Adds the surrounding quotes itself, so callers join the result straight into a statement. An
// empty text gives two quotes, which stores an empty string and not NULL.
std::u16string Literal(std::u16string_view text) {
    return u"'" + SqlEscape(text) + u"'";
}

namespace {

// One case per link kind. The kind goes both into the type column and to the dialog's constructor,
// and the two have to agree for the editor to be opened as the row demands.
std::vector<EditorCase> FriendLinkCases() {
    std::vector<EditorCase> cases;
    for (const int kind : {CFriendLinkDlg::kTextLink, CFriendLinkDlg::kImageLink}) {
        // The lambda copies kind, since the loop variable is gone by the time open is called.
        // Position 7 and enable 2 are there to come back unchanged from a save.
        cases.push_back(EditorCase{
            kind == CFriendLinkDlg::kTextLink ? "text friend link" : "image friend link",
            u"ibf_leagues",
            u"id",
            {u"insert into ibf_leagues(title,link,logo,description,type,position,enable) values(" +
             Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," +
             Literal(kHardText) + u"," + IntToText(kind) + u",7,2)"},
            [kind](int key) { return std::make_unique<CFriendLinkDlg>(key, kind); }});
    }
    return cases;
}

// The three cases differ only in the sex column, so the factory needs nothing but the key. In
// two's complement the power of -1 has every bit set.
std::vector<EditorCase> AdminCases() {
    std::vector<EditorCase> cases;
    // An empty and an unknown sex, every bit of power (the list offers twenty), a registration at
    // 21:30:17, a member that does not exist.
    for (const char16_t* sex : {u"", u"X", u"F"}) {
        // For the empty sex the name ends in a blank, which EditorCaseTestName turns into "_", so
        // the three test names still differ.
        cases.push_back(EditorCase{
            "administrator with sex " + ToUtf8(sex),
            u"users",
            u"id",
            {u"insert into users(name,password,sex,email,birthday,color,regtime,regip,power,"
             u"websitename,websiteurl,websiteemail,signature,forum_uid) values(" +
             Literal(kHardLine) + u",'secret'," + Literal(sex) + u"," + Literal(kHardLine) + u"," +
             Literal(kHardLine) + u",-123456,'2006-05-04 21:30:17'," + Literal(kHardLine) +
             u",-1," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) +
             u"," + Literal(kHardText) + u",987)"},
            [](int key) { return std::make_unique<CAdminDlg>(key); }});
    }
    return cases;
}

// The key column of this table is announce_id, unlike the plain id of the other areas. The start
// is a Unix time: 1146778217 is 13272 days of 86400 seconds plus 77417 seconds, which is
// 2006-05-04 21:30:17 UTC. The 0 behind it is the open end.
std::vector<EditorCase> AnnouncementCases() {
    std::vector<EditorCase> cases;
    // Forum ids the editor's list does not offer, a start at 21:30:17 and an open end, flags
    // beyond 1.
    for (const char16_t* forums : {u"3,5", u"*", u""}) {
        // The test names end in "3_5", "_" and nothing after the common "announcement_in_forums_",
        // so they stay distinct even though "*" and "," are both replaced.
        cases.push_back(EditorCase{
            "announcement in forums " + ToUtf8(forums),
            u"ibf_announcements",
            u"announce_id",
            {u"insert into ibf_announcements(announce_title,announce_post,announce_forum,"
             u"announce_member_id,announce_html_enabled,announce_views,announce_start,"
             u"announce_end,announce_active) values(" +
             Literal(kHardLine) + u"," + Literal(kHardText) + u"," + Literal(forums) +
             u",7,2,11,1146778217,0,3)"},
            [](int key) { return std::make_unique<CAnnouncementDlg>(key); }});
    }
    return cases;
}

std::vector<EditorCase> ArticleCases() {
    // Pairs the form an article is edited in with the number stored in its type column. The same
    // number is passed to the dialog twice, as its third and fourth argument.
    struct Shape {
        const char* name;
        int editor_template;
        int kind;
    };
    const Shape shapes[] = {
        {"fan article", CArticleDlg::kFanArticleTemplate, 3},
        {"schedule", CArticleDlg::kScheduleTemplate, 21},
        {"programme guide", CArticleDlg::kProgrammeTemplate, 22},
        {"update history", CArticleDlg::kUpdateTemplate, 100},
        {"quotation", CArticleDlg::kQuotationTemplate, 200},
    };
    std::vector<EditorCase> cases;
    for (const Shape& shape : shapes) {
        // Posted at 21:30:17, with a publish flag and a "new" mark outside Y/N.
        cases.push_back(EditorCase{
            shape.name,
            u"article",
            u"id",
            {u"insert into article(type,name,email,title,extra,posttime,publish,new,viewnum,"
             u"content) values(" +
             IntToText(shape.kind) + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," +
             Literal(kHardLine) + u"," + Literal(kHardLine) + u",'2006-05-04 21:30:17','Q','Z',5," +
             Literal(kHardText) + u")"},
            [shape](int key) {
                // The lambda holds its own copy of the shape, because the array is local and open
                // runs long after this function has returned. The copied name pointer stays valid,
                // as it points to a string literal.
                return std::make_unique<CArticleDlg>(shape.editor_template, key, shape.kind,
                                                     shape.kind);
            }});
    }
    return cases;
}

// The category statement serves both cases: as the edited row of the first and as the parent of
// the second. The album takes its pid from LAST_INSERT_ID(), so both statements must run one after
// the other on the same connection.
std::vector<EditorCase> PhotoCases() {
    const std::u16string category =
        u"insert into photo(pid,type,childcount,name,filepath,filename,copyright,date) "
        u"values(0,'1',-3," +
        Literal(kHardLine) + u",'live #1'," + Literal(kHardLine) + u"," + Literal(kHardText) +
        u"," + Literal(kHardLine) + u")";
    // Folder names hold "#", "%" and blanks, which have a meaning of their own in an address. Cut
    // at "|", the album's file list gives four pieces, " a.jpg", "", "b #.jpg" and "", against a
    // stored count of 7.
    return {
        {"photo category",
         u"photo",
         u"id",
         {category},
         [](int key) { return std::make_unique<CPhotoCategoryDlg>(key, 0); }},
        // Names with an empty piece and a trailing separator, a count that does not match.
        {"photo album",
         u"photo",
         u"id",
         {category,
          u"insert into photo(pid,type,childcount,name,filepath,filename,copyright,date) "
          u"values(LAST_INSERT_ID(),'2',7," +
              Literal(kHardLine) + u",'2005 100%',' a.jpg||b #.jpg|'," + Literal(kHardText) +
              u",'21:30')"},
         [](int key) { return std::make_unique<CPhotoAlbumDlg>(key, 0); }},
    };
}

// The dates cover three ways to go wrong: nothing at all, a month 13 with a day 45, and a leading
// blank with one-digit parts. They are written as given, so the blank in front reaches the insert
// statement.
std::vector<EditorCase> NewsCases() {
    std::vector<EditorCase> cases;
    // An empty, an unreadable and a loosely written date; a posting time of 21:30:17.
    for (const char16_t* date : {u"", u"2008-13-45", u" 2008-5-1"}) {
        cases.push_back(EditorCase{
            "news dated " + ToUtf8(date),
            u"news",
            u"id",
            {u"insert into news(poster,name,email,title,image,imagefile,newsdate,newskey,posttime,"
             u"fromip,viewnum,publish,content) values(3," +
             Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u",'X'," +
             Literal(kHardLine) + u"," + Literal(date) + u"," + Literal(kHardLine) +
             u",'2006-05-04 21:30:17','10.0.0.1',12,'Q'," + Literal(kHardText) + u")"},
            [](int key) { return std::make_unique<CNewsDlg>(key); }});
    }
    return cases;
}

// The option's case inserts the poll again as its own first statement, since each case has to
// stand alone. LAST_INSERT_ID() then gives the voteid, and the key handed to open is that of the
// option, the last insert.
std::vector<EditorCase> PollCases() {
    const std::u16string poll = u"insert into votes(name,starttime,flag,enable) values(" +
                                Literal(kHardLine) + u",'2006-05-04 21:30:17',-7,2)";
    return {
        {"poll", u"votes", u"id", {poll}, [](int key) { return std::make_unique<CPollDlg>(key); }},
        {"poll option",
         u"votesubitems",
         u"id",
         {poll, std::u16string(u"insert into votesubitems(voteid,name,subitemvalue,votenum) "
                               u"values(LAST_INSERT_ID(),") +
                    Literal(kHardLine) + u",-42,9)"},
         [](int key) { return std::make_unique<CPollOptionDlg>(key, 0); }},
    };
}

// A short text for the narrow columns (a postal code, a year): a no-break space, an emoji and a
// trailing blank.
const std::u16string kHardShort = u"1\u00a0\U0001F3B5 ";

std::vector<EditorCase> StarCases() {
    // Holds just the columns that vary between the cases; all others get the same hard values in
    // the statement below.
    struct Star {
        const char* name;
        std::u16string sex;
        std::u16string hyear;
        std::u16string publish;
    };
    // An empty sex, a year before the list and one that is no year, publish states as the site
    // writes them.
    const Star stars[] = {
        {"star with empty sex and an early year", u"", u"1970", u"Y"},
        {"star with an odd sex and a year that is no number", u"X", u"abc ", u"y"},
    };
    std::vector<EditorCase> cases;
    for (const Star& star : stars) {
        // The 25 values are matched to the 25 columns by position, so a column added in one list
        // needs its value at the same place in the other. The backquotes are needed at least for
        // leave, a reserved word in MySQL.
        cases.push_back(EditorCase{
            star.name,
            u"star",
            u"id",
            {u"insert into star(`starno`,`name`,`sex`,`birthday`,`clime`,`address`,`postalcode`,"
             u"`telephone`,`likes`,`nickname`,`wyear`,`oicq`,`icq`,`msn`,`email`,`hyear`,`disc`,"
             u"`song`,`hlike`,`allure`,`leave`,`photo`,`regtime`,`publish`,`content`) values(" +
             Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(star.sex) + u"," +
             Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," +
             Literal(kHardShort) + u"," + Literal(kHardLine) + u"," + Literal(kHardText) + u"," +
             Literal(kHardLine) + u",1999," + Literal(kHardLine) + u"," + Literal(kHardLine) +
             u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(star.hyear) +
             u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(kHardText) +
             u"," + Literal(kHardText) + u"," + Literal(kHardText) + u"," + Literal(kHardLine) +
             u",'2003-05-01 21:30:00'," + Literal(star.publish) + u"," + Literal(kHardText) + u")"},
            [](int key) { return std::make_unique<CStarDlg>(key); }});
    }
    return cases;
}

std::vector<EditorCase> SongCases() {
    // Chooses the form, the disk and the numbers of one song. With disk 0, as in "album song",
    // there are two statements and the context is 20; with disk 16, as in "fan karaoke", there is
    // one statement and 16 is both the stored diskid and the context.
    struct Song {
        const char* name;
        int song_template;
        // The song's disk: an album stored first when 0.
        int disk;
        int language;
        int songtype;
        int enable;
    };
    // Languages, formats and flags outside the editor's lists.
    const Song songs[] = {
        {"album song", CSongDlg::kSongTemplate, 0, 7, 9, 2},
        {"single", CSongDlg::kSongTemplate, 20, 200, 0, 0},
        {"fan karaoke", CSongDlg::kKaraokeTemplate, 16, 3, 1, 5},
        {"music video", CSongDlg::kMusicVideoTemplate, 15, 12, 7, 0},
        {"video file", CSongDlg::kMediaFileTemplate, 10, 1, 12, 9},
    };
    std::vector<EditorCase> cases;
    for (const Song& song : songs) {
        // Statements and factory start empty and are filled in below, because their content
        // depends on whether an album has to be stored first.
        EditorCase one{song.name, u"songs", u"id", {}, {}};
        std::u16string disk = IntToText(song.disk);
        if (song.disk == 0) {
            one.statements.push_back(u"insert into disks(name) values(" + Literal(kHardLine) +
                                     u")");
            // From here on disk is an SQL expression and no longer a number. It goes into the
            // song's statement unquoted, as in quotes it would be a mere text.
            disk = u"last_insert_id()";
        }
        one.statements.push_back(
            u"insert into songs(diskid,name,singer,composer,lyricist,arranger,lyric,language,"
            u"songtype,songurl,songsize,publishtime,accessnum1,accessnum2,accessnum3,reserve,"
            u"enable) values(" +
            disk + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," +
            Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + Literal(kHardLine) + u"," +
            Literal(kHardText) + u"," + IntToText(song.language) + u"," + IntToText(song.songtype) +
            u"," + Literal(kHardLine) + u"," + Literal(kHardLine) +
            u",'2003-05-01 21:30',6620,701,88," + Literal(kHardText) + u"," +
            IntToText(song.enable) + u")");
        const int song_template = song.song_template;
        // The id of a freshly stored album is known only after the statements have run, and open
        // receives just the song's key. So the dialog gets the fixed context 20 here, not the
        // row's diskid.
        const int context = song.disk == 0 ? 20 : song.disk;
        one.open = [song_template, context](int key) {
            return std::make_unique<CSongDlg>(song_template, key, context);
        };
        cases.push_back(std::move(one));
    }
    return cases;
}

// The description is the interesting column: one case has lines in mixed forms, the other is
// empty. In the first, a CR LF stands before kHardText, so its text begins on a line of its own.
std::vector<EditorCase> AlbumCases() {
    struct Album {
        const char* name;
        int language;
        std::u16string description;
    };
    const Album albums[] = {
        // A kind outside the list; notes with lines that have no "|", bare line ends, empty
        // pieces and the hard texts.
        {"album with odd kind and notes", 200,
         u"曲目|12\r\n无分隔的一行\r\n\r\n链接|a|b\nbare LF\r\n" + kHardText},
        {"album of all kinds without notes", 0, u""},
    };
    std::vector<EditorCase> cases;
    for (const Album& album : albums) {
        cases.push_back(EditorCase{
            album.name,
            u"disks",
            u"id",
            {u"insert into disks(name,sn,language,publishtime,coverurl,writing,description,"
             u"enable) values(" +
             Literal(kHardLine) + u"," + Literal(kHardLine) + u"," + IntToText(album.language) +
             u",'2003-05-01 21:30'," + Literal(kHardLine) + u"," + Literal(kHardText) + u"," +
             Literal(album.description) + u",3)"},
            [](int key) { return std::make_unique<CAlbumDlg>(key); }});
    }
    return cases;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so references to its cases
// stay valid. The builders read kHardText, kHardLine and kHardShort, which are constructed at
// startup, so the first call must come after this file's globals exist.
const std::vector<EditorCase>& AllEditorCases() {
    static const std::vector<EditorCase> cases = [] {
        std::vector<EditorCase> all;
        // The braces deduce a list of function pointers, which works only while all builders share
        // one signature. A builder not named here adds no cases. The ten listed give 29 in all.
        for (auto area : {AdminCases, AnnouncementCases, ArticleCases, FriendLinkCases, NewsCases,
                          PhotoCases, PollCases, StarCases, SongCases, AlbumCases}) {
            // The vector returned by area() lives for the whole loop, and the reference is not
            // const so that each case can be moved out of it.
            for (EditorCase& one : area()) {
                all.push_back(std::move(one));
            }
        }
        return all;
    }();
    return cases;
}
