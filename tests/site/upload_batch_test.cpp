#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/utf.h"
#include "photos/photo_names.h"
#include "site/upload_batch.h"
#include "site/upload_place.h"
#include "site_test_support.h"
#include "support/ftp_test_server.h"
#include "support/test_database.h"
#include "upload_test_support.h"

namespace {

using Item = CUploadBatch::Item;

TEST(UploadPlace, ParsesTheThreePlacesAndRefusesOthers) {
    struct Case {
        std::u16string text;
        bool valid;
        CUploadPlace::Protocol protocol;
        std::string host;
        int port;
        std::string root;
    };
    const Case cases[] = {
        {u"sftp://www.example.com/var/www/site", true, CUploadPlace::Protocol::kSftp,
         "www.example.com", 0, "/var/www/site"},
        {u"SFTP://web:2222/srv/site/", true, CUploadPlace::Protocol::kSftp, "web", 2222,
         "/srv/site"},
        {u"ftp://10.0.0.5/htdocs", true, CUploadPlace::Protocol::kFtp, "10.0.0.5", 0, "/htdocs"},
        {u"ftps://[::1]:990", true, CUploadPlace::Protocol::kFtps, "::1", 990, ""},
        {u"http://www.example.com/site", false, {}, {}, 0, {}},
        {u"sftp://user:secret@www.example.com/site", false, {}, {}, 0, {}},
        {u"ftp:///site", false, {}, {}, 0, {}},
        {u"ftp://host:70000/site", false, {}, {}, 0, {}},
        {u"ftp://host/site?x=1", false, {}, {}, 0, {}},
        {u"ftp://host/si te", false, {}, {}, 0, {}},
        {u"www.example.com/site", false, {}, {}, 0, {}},
        // The host ends at the first "/": what stands before it must be a host.
        {u"sftp://web?x/var/www/site", false, {}, {}, 0, {}},
        {u"sftp://web#x/var/www/site", false, {}, {}, 0, {}},
        {u"ftp://%2e", false, {}, {}, 0, {}},
        {u"ftp://%2e%2e/site", false, {}, {}, 0, {}},
        {u"sftp://web%2Fother/site", false, {}, {}, 0, {}},
        {u"ftp://we\\b/site", false, {}, {}, 0, {}},
        {u"ftps://[::1%25lo]/site", false, {}, {}, 0, {}},
        {u"ftps://[web]/site", false, {}, {}, 0, {}},
        {u"sftp://网站.example/site", true, CUploadPlace::Protocol::kSftp,
         "\xE7\xBD\x91\xE7\xAB\x99.example", 0, "/site"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.text.begin(), test.text.end()));
        const std::optional<CUploadPlace> place = CUploadPlace::Parse(test.text);
        ASSERT_EQ(place.has_value(), test.valid);
        if (!place) {
            continue;
        }
        EXPECT_EQ(place->Kind(), test.protocol);
        EXPECT_EQ(place->Host(), test.host);
        EXPECT_EQ(place->Port(), test.port);
        EXPECT_EQ(place->EncodedRoot(), test.root);
    }
    // ftps is explicit TLS: the transfer library's ftp address, with TLS required.
    EXPECT_EQ(CUploadPlace::Parse(u"ftps://h:21/a%20b")->Url("/photo/x.jpg"),
              "ftp://h:21/a%20b/photo/x.jpg");
    EXPECT_EQ(CUploadPlace::Parse(u"sftp://h/srv/a%20b")->ServerPath("/photo/%E7%85%A7.jpg"),
              "/srv/a b/photo/\xE7\x85\xA7.jpg");
    EXPECT_EQ(CUploadPlace::Parse(u"ftp://h/site")->ServerPath("/photo/x.jpg"), "site/photo/x.jpg");
}

// What the transfer library's code and the server's last reply say about a file not stored. The
// codes are those the library gives (FTP: "server did not report OK" after the data is
// CURLE_PARTIAL_FILE with the reply; sftp: a full disk or quota met at the file's opening is
// CURLE_REMOTE_DISK_FULL).
TEST(UploadFailureOf, TheServersReplyNamesTheCauseAndOnlyABrokenLinkIsALostConnection) {
    const struct {
        CURLcode code;
        long reply;
        bool sftp;
        UploadFailure failure;
    } cases[] = {
        {CURLE_PARTIAL_FILE, 451, false, UploadFailure::kWriteFailed},
        {CURLE_PARTIAL_FILE, 550, false, UploadFailure::kWriteFailed},
        {CURLE_PARTIAL_FILE, 452, false, UploadFailure::kDiskFull},
        {CURLE_PARTIAL_FILE, 552, false, UploadFailure::kDiskFull},
        {CURLE_REMOTE_DISK_FULL, 552, false, UploadFailure::kDiskFull},
        {CURLE_UPLOAD_FAILED, 452, false, UploadFailure::kDiskFull},
        {CURLE_UPLOAD_FAILED, 451, false, UploadFailure::kWriteFailed},
        {CURLE_UPLOAD_FAILED, 553, false, UploadFailure::kNoFolder},
        {CURLE_REMOTE_DISK_FULL, 0, true, UploadFailure::kDiskFull},
        // A cut data connection, a closing server, or a download cut short.
        {CURLE_PARTIAL_FILE, 426, false, UploadFailure::kConnectionLost},
        {CURLE_PARTIAL_FILE, 421, false, UploadFailure::kConnectionLost},
        {CURLE_PARTIAL_FILE, 150, false, UploadFailure::kConnectionLost},
        {CURLE_PARTIAL_FILE, 0, true, UploadFailure::kConnectionLost},
        {CURLE_SEND_ERROR, 150, false, UploadFailure::kConnectionLost},
        {CURLE_SSH, 0, true, UploadFailure::kConnectionLost},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(std::to_string(example.code) + " " + std::to_string(example.reply));
        EXPECT_EQ(UploadFailureOf(example.code, example.reply, example.sftp), example.failure);
    }
}

// The photo's place below the site's root is the path of its web address, encoded the same way.
TEST(UploadPlace, PhotoSitePathIsTheAddressPath) {
    EXPECT_EQ(PhotoSitePath(u"live", u"2005", u"a.jpg"), "/photo/images/live/2005/a.jpg");
    EXPECT_EQ(PhotoSitePath(u"现场", u"#1 a", u"b?.jpg"),
              "/photo/images/%E7%8E%B0%E5%9C%BA/%231%20a/b%3F.jpg");
    EXPECT_EQ(PhotoSitePath(u"", u"", u"c.jpg"), "/photo/images///c.jpg");
}

// Uploads to a real FTP server on loopback whose home holds the site's root folder "site".
class FtpUploadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(Home() / "site");
        server_.emplace(FtpTestServer::Options{.folder = Home()});
        ASSERT_TRUE(server_->Running()) << "the FTP test server did not start";
    }

    std::filesystem::path Home() const { return folder_.Path() / "ftp-home"; }
    std::filesystem::path Site() const { return Home() / "site"; }
    std::filesystem::path Local(const std::string& name) const {
        return folder_.Path() / "local" / name;
    }

    CUploadPlace Place(const std::string& password = "pass-word") const {
        CUploadPlace place = *CUploadPlace::Parse(
            u"ftp://127.0.0.1:" + FromNarrow(std::to_string(server_->Port())) + u"/site");
        place.SetAccount(server_->User(), password);
        return place;
    }

    // A local picture of random bytes, and its item for the album folder.
    Item Picture(const std::string& name, std::size_t size, unsigned seed,
                 const std::u16string& album = u"2005") {
        WriteFile(Local(name), RandomBytes(size, seed));
        return Item{Local(name), PhotoSitePath(u"现场 live", album, FromNarrow(name))};
    }

    std::filesystem::path AlbumFolder(const std::string& album = "2005") const {
        return Site() / "photo" / "images" / "现场 live" / album;
    }

    ShortHttpLimits limits_;
    TemporaryFolder folder_;
    std::optional<FtpTestServer> server_;
};

TEST_F(FtpUploadTest, TwentyPicturesArriveWholeInFoldersMadeForThem) {
    std::vector<Item> items;
    std::vector<std::string> names;
    for (unsigned number = 0; number < 20; ++number) {
        const std::string name =
            "photo " + std::to_string(number) + (number == 3 ? "#.jpg" : ".jpg");
        items.push_back(Picture(name, 30000 + number * 1777, number));
        names.push_back(name);
    }
    const std::vector<CUploadBatch::Result> results = UploadRun::All(Place(), items);
    ASSERT_EQ(results.size(), 20u);
    for (const CUploadBatch::Result& result : results) {
        EXPECT_EQ(result.upload.outcome, UploadOutcome::kUploaded) << result.upload.detail;
        EXPECT_EQ(ReadFile(AlbumFolder() / names[result.index]),
                  ReadFile(Local(names[result.index])));
    }
    std::sort(names.begin(), names.end());
    // Nothing else is left in the folder: no temporary files.
    EXPECT_EQ(FilesBelow(AlbumFolder()), names);
}

TEST_F(FtpUploadTest, TheSameFileIsSkippedAndADifferentOneKeptUnlessOverwritten) {
    std::vector<Item> items = {Picture("same.jpg", 5000, 1), Picture("other.jpg", 5000, 2),
                               Picture("longer.jpg", 6000, 3), Picture("new.jpg", 4000, 4)};
    WriteFile(AlbumFolder() / "same.jpg", ReadFile(Local("same.jpg")));
    // The same size with other bytes, and another size.
    const std::string other = RandomBytes(5000, 99);
    const std::string longer = RandomBytes(6100, 98);
    WriteFile(AlbumFolder() / "other.jpg", other);
    WriteFile(AlbumFolder() / "longer.jpg", longer);

    std::vector<CUploadBatch::Result> results = UploadRun::All(Place(), items);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kSame);
    EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kDifferentExists);
    EXPECT_EQ(results[2].upload.outcome, UploadOutcome::kDifferentExists);
    EXPECT_EQ(results[3].upload.outcome, UploadOutcome::kUploaded);
    EXPECT_EQ(ReadFile(AlbumFolder() / "other.jpg"), other);
    EXPECT_EQ(ReadFile(AlbumFolder() / "longer.jpg"), longer);

    // The operator said to overwrite them.
    items = {items[1], items[2]};
    for (Item& item : items) {
        item.overwrite = true;
    }
    results = UploadRun::All(Place(), items);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kUploaded);
    EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kUploaded);
    EXPECT_EQ(ReadFile(AlbumFolder() / "other.jpg"), ReadFile(Local("other.jpg")));
    EXPECT_EQ(ReadFile(AlbumFolder() / "longer.jpg"), ReadFile(Local("longer.jpg")));
    EXPECT_EQ(FilesBelow(AlbumFolder()),
              (std::vector<std::string>{"longer.jpg", "new.jpg", "other.jpg", "same.jpg"}));
}

TEST_F(FtpUploadTest, FailuresAreNamedPerFileAndTheRestGoOn) {
    server_.reset();
    std::filesystem::create_directories(Site() / "photo" / "images" / "现场 live" / "locked");
    server_.emplace(FtpTestServer::Options{.folder = Home(),
                                           .read_only = {"site/photo/images/现场 live/locked"}});
    ASSERT_TRUE(server_->Running());
    // A file where the album's folder should be made.
    WriteFile(Site() / "photo" / "images" / "现场 live" / "blocked", "a file");

    const std::vector<Item> items = {
        Picture("one.jpg", 3000, 1), Picture("locked.jpg", 3000, 2, u"locked"),
        Picture("blocked.jpg", 3000, 3, u"blocked"), Picture("two.jpg", 3000, 4)};
    const std::vector<CUploadBatch::Result> results = UploadRun::All(Place(), items);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kUploaded);
    EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kFailed);
    EXPECT_EQ(results[1].upload.failure, UploadFailure::kNoFolder);
    EXPECT_EQ(results[2].upload.outcome, UploadOutcome::kFailed);
    EXPECT_EQ(results[2].upload.failure, UploadFailure::kNoFolder);
    EXPECT_EQ(results[3].upload.outcome, UploadOutcome::kUploaded);
    EXPECT_EQ(FilesBelow(AlbumFolder()), (std::vector<std::string>{"one.jpg", "two.jpg"}));
    EXPECT_TRUE(FilesBelow(AlbumFolder("locked")).empty());
}

// Folders and names from the database that would lead out of the root are refused before
// anything is sent: no folder is made and no file written anywhere, and the link still serves
// the pictures after them.
TEST_F(FtpUploadTest, PathsLeadingOutOfTheRootAreRefusedAndNothingIsMadeOutside) {
    struct Case {
        std::u16string category;
        std::u16string album;
        std::string name;
    };
    const Case cases[] = {
        {u"live", u"../../../..", "up.jpg"},  {u"live", u"../../../../escape", "escape.jpg"},
        {u"..", u"..", "dots.jpg"},           {u"live", u".", "dot.jpg"},
        {u"live", u"%2e%2e", "encoded.jpg"},  {u"live", u"..%2F..", "slash.jpg"},
        {u"live", u"a\\..", "backslash.jpg"}, {u"", u"2005", "empty.jpg"},
        {u"/abs", u"2005", "absolute.jpg"},
    };
    std::vector<Item> items;
    for (const Case& test : cases) {
        WriteFile(Local(test.name), RandomBytes(3000, 11));
        items.push_back(Item{Local(test.name),
                             PhotoSitePath(test.category, test.album, FromNarrow(test.name))});
    }
    WriteFile(Local("../index.php"), RandomBytes(100, 12));
    items.push_back(Item{Local("../index.php"), PhotoSitePath(u"live", u"2005", u"../index.php")});
    items.push_back(Picture("fine.jpg", 3000, 13));

    const std::vector<CUploadBatch::Result> results = UploadRun::All(Place(), items);
    ASSERT_EQ(results.size(), items.size());
    for (std::size_t index = 0; index + 1 < items.size(); ++index) {
        SCOPED_TRACE(items[index].encoded_path);
        EXPECT_EQ(results[index].upload.outcome, UploadOutcome::kFailed);
        EXPECT_EQ(results[index].upload.failure, UploadFailure::kOutsideRoot);
    }
    EXPECT_EQ(results.back().upload.outcome, UploadOutcome::kUploaded)
        << results.back().upload.detail;
    // Only the folders of the one good picture were made.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Home())) {
        entries.push_back(std::filesystem::relative(entry.path(), Home()).string());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"site", "site/photo", "site/photo/images",
                                                 "site/photo/images/现场 live",
                                                 "site/photo/images/现场 live/2005",
                                                 "site/photo/images/现场 live/2005/fine.jpg"}));
}

// A server that could not store a file says why in its reply: that cause is named, not a lost
// connection, nothing is left behind, and the next picture goes through.
TEST_F(FtpUploadTest, AFileTheServerCouldNotStoreNamesTheServersCause) {
    const struct {
        int reply;
        UploadFailure failure;
    } cases[] = {
        {451, UploadFailure::kWriteFailed},  // vsftpd: "Failure writing to local file."
        {452, UploadFailure::kDiskFull},     // "No space left on device"
        {552, UploadFailure::kDiskFull},     // "Exceeded storage allocation"
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.reply);
        server_.reset();
        std::filesystem::remove_all(Site());
        std::filesystem::create_directories(Site());
        server_.emplace(FtpTestServer::Options{
            .folder = Home(), .fail_writes = example.reply, .fail_name_part = "full"});
        ASSERT_TRUE(server_->Running());
        const std::vector<Item> items = {Picture("full.jpg", 3000, 1),
                                         Picture("after.jpg", 3000, 2)};
        const std::vector<CUploadBatch::Result> results = UploadRun::All(Place(), items);
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kFailed);
        EXPECT_EQ(results[0].upload.failure, example.failure) << results[0].upload.detail;
        EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kUploaded) << results[1].upload.detail;
        EXPECT_EQ(FilesBelow(AlbumFolder()), std::vector<std::string>{"after.jpg"});
    }
}

TEST_F(FtpUploadTest, AWrongPasswordRefusesEveryFile) {
    const std::vector<Item> items = {Picture("one.jpg", 3000, 1), Picture("two.jpg", 3000, 2),
                                     Picture("three.jpg", 3000, 3)};
    const std::vector<CUploadBatch::Result> results = UploadRun::All(Place("wrong"), items);
    ASSERT_EQ(results.size(), 3u);
    for (const CUploadBatch::Result& result : results) {
        EXPECT_EQ(result.upload.outcome, UploadOutcome::kFailed);
        EXPECT_EQ(result.upload.failure, UploadFailure::kLoginRefused);
    }
    EXPECT_TRUE(FilesBelow(Site()).empty());
}

TEST_F(FtpUploadTest, StoppingMidUploadLeavesNothingUnderTheNameNorBehindIt) {
    server_.reset();
    server_.emplace(FtpTestServer::Options{.folder = Home(), .throttle = 200000});
    ASSERT_TRUE(server_->Running());
    const std::vector<Item> items = {Picture("big.jpg", 2000000, 7), Picture("after.jpg", 3000, 8)};
    // Stopped once part of the picture is on the server.
    bool began = false;
    const std::vector<CUploadBatch::Result> results = UploadRun::StoppedMidway(
        Place(), items, AlbumFolder() / CPictureUpload::TemporaryName("big.jpg"), 100000, began);
    ASSERT_TRUE(began) << "the upload never began";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kStopped);
    EXPECT_EQ(FilesBelow(AlbumFolder()), std::vector<std::string>{});
}

// ftps: explicit TLS, the server's certificate verified against the authority of the deployment
// (the private test CA, whose server certificate names 127.0.0.1).
TEST_F(FtpUploadTest, FtpsSendsOverVerifiedTlsAndRefusesAnUntrustedCertificate) {
    const std::filesystem::path tls = TestServer::Get().folder / "tls";
    ASSERT_TRUE(std::filesystem::exists(tls / "server-key.pem"));
    server_.reset();
    FtpTestServer::Options options;
    options.folder = Home();
    options.certificate_file = (tls / "server-cert.pem").string();
    options.key_file = (tls / "server-key.pem").string();
    server_.emplace(options);
    ASSERT_TRUE(server_->Running());
    CUploadPlace place = *CUploadPlace::Parse(
        u"ftps://127.0.0.1:" + FromNarrow(std::to_string(server_->Port())) + u"/site");
    place.SetAccount(server_->User(), server_->Password());
    place.SetTlsCaFile((tls / "ca.pem").string());
    const std::vector<Item> items = {Picture("a.jpg", 30000, 1), Picture("b.jpg", 20000, 2)};
    std::vector<CUploadBatch::Result> results = UploadRun::All(place, items);
    ASSERT_EQ(results.size(), 2u);
    for (const CUploadBatch::Result& result : results) {
        EXPECT_EQ(result.upload.outcome, UploadOutcome::kUploaded) << result.upload.detail;
        EXPECT_EQ(ReadFile(AlbumFolder() / items[result.index].local_file.filename()),
                  ReadFile(items[result.index].local_file));
    }

    // The system's authorities do not know the test CA: nothing is sent.
    place.SetTlsCaFile({});
    results = UploadRun::All(place, {Picture("c.jpg", 3000, 3)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upload.failure, UploadFailure::kCertificate) << results[0].upload.detail;
    EXPECT_EQ(FilesBelow(AlbumFolder()), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

}  // namespace
