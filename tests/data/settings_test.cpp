/*
 * Checks that CSettings keeps named values of a given kind in text files: what is written reads
 * back, what is damaged or of another kind reads as absent, and a write leaves the other lines as
 * they stand. A test either goes through the typed write and read calls or plants exact bytes and
 * a file mode with WriteRaw and then reads them through the same object. Values live in a user
 * file or a deployment file, and the value's name decides which. The deployment file may hold one
 * section per site; ChooseSite selects the section for all CSettings objects, so the site tests
 * must reset it afterwards. Passwords are withheld while the file's mode lets the group or others
 * read it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "data/settings.h"
#include "support/test_database.h"

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees values that another one
// wrote.
class SettingsTest : public ::testing::Test {
  protected:
    // Plants a file exactly as given, bypassing the checks and escapes of CSettings, so that tests
    // can hold damaged lines and chosen line ends. The mode matters as much as the content,
    // because password reads depend on it.
    void WriteRaw(const std::filesystem::path& file, const std::string& content, mode_t mode) {
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps CR and LF as written. The stream is a temporary, so the file is
        // flushed and closed at the end of this statement, before the mode is set and before a
        // test reads it.
        std::ofstream(file, std::ios::binary) << content;
        // Set explicitly because the mode of a newly created file depends on the umask of the
        // process, and a file that already existed would keep its old mode.
        chmod(file.c_str(), mode);
    }

    // Must stay declared before settings_, whose initializer calls folder_.Path(); members are
    // built in declaration order.
    TemporaryFolder folder_;
    CSettings settings_{folder_.Path()};
};

TEST_F(SettingsTest, ValuesKeepTheirKinds) {
    // Nothing has been written yet, so a missing file or value gives an empty result and not a
    // zero.
    EXPECT_FALSE(settings_.ReadDword("Port"));
    ASSERT_TRUE(settings_.WriteDword("Port", 3307));
    ASSERT_TRUE(settings_.WriteText("LoginServer", u"\u670d\u52a1\u5668\tx\\y\n"));
    // The text above holds a tab, a backslash and a newline, which the tab-separated, line-based
    // format can only carry as escapes. Both values are read back after the second write, so that
    // write must also have kept the number.
    EXPECT_EQ(settings_.ReadDword("Port"), 3307u);
    EXPECT_EQ(settings_.ReadText("LoginServer"), u"\u670d\u52a1\u5668\tx\\y\n");

    // A number stored as text, or text asked for as a number, reads as absent.
    ASSERT_TRUE(settings_.WriteText("Port", u"3308"));
    // The digits 3308 are not converted: the kind stored with the value has to match the kind
    // asked for. Writing text under the name also replaced the earlier number 3307, which would
    // otherwise still be found here.
    EXPECT_FALSE(settings_.ReadDword("Port"));
    EXPECT_FALSE(settings_.ReadText("ShowAllAnnouncements"));
    ASSERT_TRUE(settings_.WriteDword("LoginServer", 1));
    EXPECT_FALSE(settings_.ReadText("LoginServer"));

    struct stat info {};
    ASSERT_EQ(stat(settings_.UserFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. CSettings created this file
    // itself, so 0600 is its own choice and not one made by WriteRaw.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SettingsTest, TextOfMoreThan259CharactersReadsAsAbsent) {
    const std::u16string at_limit(259, u'\u4e2d');
    ASSERT_TRUE(settings_.WriteText("RecentServer", at_limit));
    // The limit counts UTF-16 units and not stored bytes: this character takes one unit but three
    // bytes in UTF-8, so 259 of them make 777 bytes and still read.
    EXPECT_EQ(settings_.ReadText("RecentServer"), at_limit);
    ASSERT_TRUE(settings_.WriteText("RecentServer", at_limit + u"x"));
    // With 260 units the write above succeeds and only the read refuses the value. The result is
    // absent, not text cut to 259 characters.
    EXPECT_FALSE(settings_.ReadText("RecentServer"));
}

TEST_F(SettingsTest, PlacementIsStoredAsFortyFourBytes) {
    WindowPlacement saved;
    saved.show_state = WindowPlacement::kShowMaximized;
    saved.left = -8;
    saved.top = 20;
    saved.right = 1280;
    saved.bottom = 1024;
    ASSERT_TRUE(settings_.WritePlacement("MainFrame", saved));
    // The value's name is the window's name followed by "WindowPlacement", so the raw bytes can be
    // reached without ReadPlacement.
    EXPECT_EQ(settings_.ReadBinary("MainFrameWindowPlacement")->size(), 44u);

    WindowPlacement read;
    ASSERT_TRUE(settings_.ReadPlacement("MainFrame", read));
    EXPECT_EQ(read.ToBytes(), saved.ToBytes());

    // A shorter value overwrites only the leading bytes; a longer one is not read.
    ASSERT_TRUE(
        settings_.WriteBinary("MainFrameWindowPlacement", std::string("\x2c\0\0\0\x05", 5)));
    // The five bytes are given with an explicit length because the literal contains zeros. The
    // first four fill the leading field, and the fifth becomes the low byte of flags, whose other
    // bytes keep their initial zero, hence 5. The field right lies beyond them and must keep the
    // 77 set here.
    WindowPlacement partial;
    partial.right = 77;
    ASSERT_TRUE(settings_.ReadPlacement("MainFrame", partial));
    EXPECT_EQ(partial.flags, 5);
    EXPECT_EQ(partial.right, 77);
    ASSERT_TRUE(settings_.WriteBinary("MainFrameWindowPlacement", std::string(45, '\1')));
    // 45 bytes is one more than a placement holds, so the value is refused as a whole instead of
    // being cut to 44.
    EXPECT_FALSE(settings_.ReadPlacement("MainFrame", partial));
    // No placement was stored under this name, which gives the same false result as an unusable
    // one.
    EXPECT_FALSE(settings_.ReadPlacement("Other", partial));
}

TEST_F(SettingsTest, AMalformedLineIsSkippedWithAWarningAndKeptOnTheNextWrite) {
    // One slip of each sort: a number that is not one, a missing third field, an unknown escape,
    // an odd count of hex digits, a line without fields, and an unknown kind.
    const char* damaged[] = {
        "Port\tnumber\tabc", "Port\tnumber",         "LoginServer\ttext\tbad\\q",
        "X\tbinary\tabc",    "\x01\x02\x03 garbage", "LoginServer\tfloat\t1",
    };
    // Each pass overwrites the file, so the Port written at the end of one pass is gone before the
    // next. The last planted line ends in a lone CR without LF, and its value must still read
    // without that CR.
    for (const char* bad : damaged) {
        // A hand-written file with CR LF line ends and one slip in the middle.
        WriteRaw(
            settings_.UserFile(),
            std::string("LoginUserName\ttext\tzavu\r\n") + bad + "\r\nRecentServer\ttext\ta\\tb\r",
            0600);
        // Three reads fall inside this capture, so a warning repeated per read would show up more
        // than once.
        testing::internal::CaptureStderr();
        EXPECT_EQ(settings_.ReadText("LoginUserName"), u"zavu") << bad;
        EXPECT_EQ(settings_.ReadText("RecentServer"), u"a\tb") << bad;
        EXPECT_FALSE(settings_.ReadDword("Port")) << bad;
        const std::string warnings = testing::internal::GetCapturedStderr();
        // The slip is the second line of the file, and the warning has to point there by path and
        // line number.
        EXPECT_NE(warnings.find(settings_.UserFile().string() + ":2:"), std::string::npos)
            << warnings;
        // Warned once, however often the file is read.
        EXPECT_EQ(warnings.find("malformed", warnings.find("malformed") + 1), std::string::npos)
            << warnings;

        // A write keeps every value it did not change, and the slip as it stands.
        ASSERT_TRUE(settings_.WriteDword("Port", 3306));
        // Where the slip itself begins with Port, the new value must be added beside it: this read
        // finds 3306 while the check of the raw bytes below still finds the damaged line.
        EXPECT_EQ(settings_.ReadDword("Port"), 3306u) << bad;
        EXPECT_EQ(settings_.ReadText("LoginUserName"), u"zavu") << bad;
        EXPECT_EQ(settings_.ReadText("RecentServer"), u"a\tb") << bad;
        std::ifstream in(settings_.UserFile(), std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), {});
        // The newline in front and the CR LF behind pin the slip as a complete line with its
        // original line end, not just as text somewhere in the file.
        EXPECT_NE(written.find(std::string("\n") + bad + "\r\n"), std::string::npos) << written;
    }
    // No temporary file is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsTest, AMalformedLineEndingInTwoCarriageReturnsIsKeptByteForByte) {
    // One CR of each line end belongs to the CR LF; the other makes these lines malformed, and
    // dropping it on a write would turn them into values.
    const std::string damaged = "Port\tnumber\t5\r\r\nMainFrameWindowPlacement\tbinary\t2c\r\r\n";
    // After the CR LF is taken off, the first damaged line still holds "5" and a CR, which is not
    // a number, and the second holds "2c" and a CR, which is not hex.
    WriteRaw(settings_.UserFile(), "LoginUserName\ttext\tzavu\n" + damaged, 0600);
    testing::internal::CaptureStderr();
    // The second pass reads the file that the first pass wrote. Had that write dropped one CR,
    // Port would now read as 5.
    for (int write = 0; write < 2; ++write) {
        EXPECT_FALSE(settings_.ReadDword("Port")) << write;
        EXPECT_FALSE(settings_.ReadBinary("MainFrameWindowPlacement")) << write;
        ASSERT_TRUE(settings_.WriteText("LoginServer", u"db"));
        const std::string written = TestDatabase::ReadFile(settings_.UserFile());
        EXPECT_NE(written.find("\n" + damaged), std::string::npos) << written;
    }
    EXPECT_EQ(settings_.ReadText("LoginUserName"), u"zavu");
    EXPECT_EQ(settings_.ReadText("LoginServer"), u"db");
    // Ends the capture, which GoogleTest requires before another can start; the warnings
    // themselves are not checked here.
    testing::internal::GetCapturedStderr();
}

TEST_F(SettingsTest, AnUnreadableFolderReadsAsDefaultsAndWritesFailQuietly) {
    // The path runs through a name that the next line creates as a regular file, so the folder
    // "sub" can be neither opened nor created.
    CSettings nowhere(folder_.Path() / "file-not-folder" / "sub");
    WriteRaw(folder_.Path() / "file-not-folder", "x", 0600);
    EXPECT_FALSE(nowhere.ReadText("LoginServer"));
    EXPECT_FALSE(nowhere.WriteText("LoginServer", u"a"));
}

TEST_F(SettingsTest, DeploymentValuesComeFromTheDeploymentFile) {
    WriteRaw(settings_.DeploymentFile(),
             "DatabaseName\ttext\tsite\nDatabasePassword\ttext\tS3cretS3cretS3cr\n", 0600);
    EXPECT_EQ(settings_.ReadText("DatabaseName"), u"site");
    EXPECT_EQ(settings_.ReadText("DatabasePassword"), u"S3cretS3cretS3cr");
    EXPECT_FALSE(settings_.ReadText("DatabaseAccount"));
    // Per-user values never come from the deployment file and the reverse.
    ASSERT_TRUE(settings_.WriteText("LoginServer", u"a"));
    EXPECT_TRUE(std::filesystem::exists(settings_.UserFile()));
    // The write went to the user file on the strength of the name alone, although a deployment
    // file already existed.
    EXPECT_EQ(TestDatabase::ReadFile(settings_.DeploymentFile()).find("LoginServer"),
              std::string::npos);
}

TEST_F(SettingsTest, APasswordInAFileOthersCanReadIsIgnoredWithAWarning) {
    WriteRaw(settings_.DeploymentFile(),
             "DatabaseName\ttext\tsite\nDatabasePassword\ttext\tS3cretS3cretS3cr\n", 0644);
    testing::internal::CaptureStderr();
    // Mode 0644 lets the group and others read the file, so the password reads as absent even
    // though its line is well formed.
    EXPECT_FALSE(settings_.ReadText("DatabasePassword"));
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find(settings_.DeploymentFile().string()), std::string::npos);
    // Only the start of the password is searched for, so a warning that printed part of it would
    // fail as well.
    EXPECT_EQ(warning.find("S3cret"), std::string::npos);
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);
    // Other deployment values are not secrets and still read.
    EXPECT_EQ(settings_.ReadText("DatabaseName"), u"site");
    // Read access for the group alone is enough to withhold the password.
    chmod(settings_.DeploymentFile().c_str(), 0640);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings_.ReadText("DatabasePassword"));
    testing::internal::GetCapturedStderr();
    chmod(settings_.DeploymentFile().c_str(), 0600);
    // The same object now returns the value with the content unchanged, so the mode has to be
    // looked at again on later reads and not remembered from the first.
    EXPECT_TRUE(settings_.ReadText("DatabasePassword"));
}

// Two sites in one deployment file, and one value both share.
constexpr const char* kTwoSites =
    "PrivilegedOperators\ttext\tzavu\n"
    "\n"
    "[正式站点]\n"
    "DatabaseName\ttext\tlive\n"
    "DatabasePassword\ttext\tLiveLiveLiveLive\n"
    "SshHost\ttext\tfansite\n"
    "\n"
    "[测试副本]\n"
    "DatabaseName\ttext\tcopy\n"
    "DatabasePassword\ttext\tCopyCopyCopyCopy\n"
    "SiteWebAddress\ttext\thttp://copy.example.org/\n";

class SiteSettingsTest : public SettingsTest {
  protected:
    // The choice is static and outlives the fixture. GoogleTest runs TearDown even after a failed
    // ASSERT, so a chosen site does not carry over into the next test.
    void TearDown() override { CSettings::ChooseSite(u""); }
};

TEST_F(SiteSettingsTest, TheChosenSitesValuesAreReadThroughTheUsualNames) {
    WriteRaw(settings_.DeploymentFile(), kTwoSites, 0600);
    // Comparing whole vectors fixes the order too: sites are listed as they appear in the file.
    EXPECT_EQ(settings_.Sites(), (std::vector<std::u16string>{u"正式站点", u"测试副本"}));

    CSettings::ChooseSite(u"测试副本");
    EXPECT_EQ(settings_.ReadText("DatabaseName"), u"copy");
    EXPECT_EQ(settings_.ReadText("DatabasePassword"), u"CopyCopyCopyCopy");
    EXPECT_EQ(settings_.ReadText("SiteWebAddress"), u"http://copy.example.org/");
    EXPECT_FALSE(settings_.ReadText("SshHost")) << "another site's value leaked through";
    // A value before the first section is every site's.
    EXPECT_EQ(settings_.ReadText("PrivilegedOperators"), u"zavu");

    CSettings::ChooseSite(u"正式站点");
    EXPECT_EQ(settings_.ReadText("DatabaseName"), u"live");
    EXPECT_EQ(settings_.ReadText("SshHost"), u"fansite");
    EXPECT_FALSE(settings_.ReadText("SiteWebAddress"));

    // Per-user values never come from a site section, nor are written into one.
    ASSERT_TRUE(settings_.WriteText("LoginSite", u"正式站点"));
    EXPECT_EQ(settings_.ReadText("LoginSite"), u"正式站点");
    // An exact comparison: writing a user value must not change a single byte of the deployment
    // file, not even its blank lines.
    EXPECT_EQ(TestDatabase::ReadFile(settings_.DeploymentFile()), kTwoSites);
}

TEST_F(SiteSettingsTest, AFileWithoutSectionsReadsAsBeforeWhateverSiteIsChosen) {
    WriteRaw(settings_.DeploymentFile(),
             "DatabaseName\ttext\tsite\nDatabasePassword\ttext\tS3cretS3cretS3cr\n", 0600);
    EXPECT_TRUE(settings_.Sites().empty());
    // Neither an empty choice nor a site the file does not know hides these values, because lines
    // outside any section belong to every site.
    for (const std::u16string site : {u"", u"正式站点"}) {
        CSettings::ChooseSite(site);
        EXPECT_EQ(settings_.ReadText("DatabaseName"), u"site");
        EXPECT_EQ(settings_.ReadText("DatabasePassword"), u"S3cretS3cretS3cr");
    }
}

TEST_F(SiteSettingsTest, ASitesPasswordNeedsAnOwnerOnlyFileAndIsNeverPrinted) {
    WriteRaw(settings_.DeploymentFile(), kTwoSites, 0644);
    CSettings::ChooseSite(u"正式站点");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings_.ReadText("DatabasePassword"));
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find(settings_.DeploymentFile().string()), std::string::npos);
    // The search is case-sensitive, so the database names "live" and "copy" would not match; only
    // the passwords begin with a capital. The site that was not chosen is checked as well.
    EXPECT_EQ(warning.find("Live"), std::string::npos);
    EXPECT_EQ(warning.find("Copy"), std::string::npos);
}

TEST_F(SiteSettingsTest, WritingAValueKeepsEverySection) {
    WriteRaw(settings_.DeploymentFile(), kTwoSites, 0600);
    ASSERT_TRUE(settings_.WriteText("ForumHost", u"bbs.example.org"));
    CSettings::ChooseSite(u"测试副本");
    EXPECT_EQ(settings_.ReadText("DatabaseName"), u"copy");
    EXPECT_EQ(settings_.ReadText("ForumHost"), u"bbs.example.org");
    // Two sections before and after: the write neither lost a header nor added one.
    EXPECT_EQ(settings_.Sites().size(), 2u);
}

// A deployment file saved in GBK: "[正式站点]" in GBK bytes, and one shared value in GBK.
constexpr const char* kGbkSite =
    "PrivilegedOperators\ttext\tzavu\n"
    "DatabaseName\ttext\tshared\n"
    "DatabaseAccount\ttext\t\xD5\xFD\xCA\xBD\n"
    "\n"
    "[\xD5\xFD\xCA\xBD\xD5\xBE\xB5\xE3]\n"
    "DatabaseName\ttext\tlive\n"
    "SshHost\ttext\tfansite\n"
    "\n"
    "[测试副本]\n"
    "DatabaseName\ttext\tcopy\n";

// A line that is not UTF-8 is named; a section whose name is not is neither offered nor read, and
// none of its values is taken for another site's or for every site's.
TEST_F(SiteSettingsTest, ALineThatIsNotUtf8IsNamedAndItsSectionNeverReadAsAnothers) {
    WriteRaw(settings_.DeploymentFile(), kGbkSite, 0600);
    testing::internal::CaptureStderr();
    EXPECT_EQ(settings_.Sites(), std::vector<std::u16string>{u"测试副本"});
    const std::string warnings = testing::internal::GetCapturedStderr();
    const std::string file = settings_.DeploymentFile().string();
    for (const std::string line : {":3: ", ":5: "}) {
        const std::size_t at = warnings.find(file + line);
        ASSERT_NE(at, std::string::npos) << warnings;
        // Cut at the line end, so that "not UTF-8" must stand in the warning for this very line
        // and not in a neighbouring one.
        const std::string warning = warnings.substr(at, warnings.find('\n', at) - at);
        EXPECT_NE(warning.find("not UTF-8"), std::string::npos) << warnings;
    }
    // The lines of the unreadable section are said with it, not one by one.
    EXPECT_EQ(warnings.find(file + ":6:"), std::string::npos) << warnings;

    // The second pass repeats the checks on the file as rewritten by the first.
    for (int write = 0; write < 2; ++write) {
        SCOPED_TRACE(write);
        // The last name is what the header's bytes spell in GBK. Choosing it must not open the
        // section, since its name is not converted from GBK.
        for (const std::u16string site : {u"", u"测试副本", u"正式站点"}) {
            CSettings::ChooseSite(site);
            EXPECT_NE(settings_.ReadText("DatabaseName"), u"live");
            EXPECT_FALSE(settings_.ReadText("SshHost")) << "the unreadable section was read";
            EXPECT_FALSE(settings_.ReadText("DatabaseAccount"));
            EXPECT_EQ(settings_.ReadText("PrivilegedOperators"), u"zavu");
        }
        CSettings::ChooseSite(u"测试副本");
        EXPECT_EQ(settings_.ReadText("DatabaseName"), u"copy");
        CSettings::ChooseSite(u"");
        // DatabaseName stands both before the first section and inside the readable one: the
        // section's value wins when its site is chosen, and the shared one answers when none is.
        EXPECT_EQ(settings_.ReadText("DatabaseName"), u"shared");
        // A write keeps the section's bytes, and it stays apart.
        ASSERT_TRUE(settings_.WriteText("ForumHost", u"bbs.example.org"));
        const std::string written = TestDatabase::ReadFile(settings_.DeploymentFile());
        EXPECT_NE(written.find("[\xD5\xFD\xCA\xBD\xD5\xBE\xB5\xE3]\nDatabaseName\ttext\tlive\n"
                               "SshHost\ttext\tfansite\n"),
                  std::string::npos)
            << written;
        // The rewritten header must still be refused as a name, not turned into some readable form
        // that would then be offered.
        EXPECT_EQ(settings_.Sites(), std::vector<std::u16string>{u"测试副本"});
    }
}

// The site's upload account is a deployment value, and its password a secret of the same rule.
TEST_F(SettingsTest, TheUploadPasswordFollowsTheDatabasePasswordsRule) {
    WriteRaw(settings_.DeploymentFile(),
             "SiteUploadAddress\ttext\tsftp://web/srv\nSiteUploadAccount\ttext\tweb\n"
             "SiteUploadPassword\ttext\tUpl0adS3cret\n",
             0644);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(settings_.ReadText("SiteUploadPassword"));
    const std::string warning = testing::internal::GetCapturedStderr();
    // The warning names the setting that was withheld, while the next check makes sure its value
    // is left out.
    EXPECT_NE(warning.find("SiteUploadPassword"), std::string::npos);
    EXPECT_EQ(warning.find("Upl0ad"), std::string::npos);
    // The address and the account come from the same file with mode 0644; only the password is
    // held back.
    EXPECT_EQ(settings_.ReadText("SiteUploadAddress"), u"sftp://web/srv");
    EXPECT_EQ(settings_.ReadText("SiteUploadAccount"), u"web");
    chmod(settings_.DeploymentFile().c_str(), 0600);
    EXPECT_EQ(settings_.ReadText("SiteUploadPassword"), u"Upl0adS3cret");
    // They are never per-user values.
    for (const char* name : {"SiteUploadAddress", "SiteUploadAccount", "SiteUploadPassword"}) {
        // The decision rests on the name alone, so it needs neither a CSettings object nor a file.
        EXPECT_TRUE(CSettings::IsDeploymentName(name)) << name;
    }
}

}  // namespace
