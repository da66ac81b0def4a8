#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/url_path.h"
#include "data/utf.h"
#include "photos/photo_names.h"
#include "site/ssh_host_config.h"
#include "site/upload_batch.h"
#include "site/upload_place.h"
#include "site_test_support.h"
#include "support/ssh_server.h"
#include "support/test_database.h"
#include "upload_test_support.h"

namespace {

using Item = CUploadBatch::Item;

// Uploads through a real OpenSSH server on loopback, reached through a Host alias of an SSH
// configuration of the test's own (never the real ~/.ssh), by key.
class SftpUploadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start()) << server_.Log();
        std::filesystem::create_directories(Site());
        WriteConfig(server_.ClientKeyFile());
        CSshHostConfig::SetConfigFile(ConfigFile().string());
    }
    void TearDown() override { CSshHostConfig::SetConfigFile({}); }

    std::filesystem::path ConfigFile() const { return folder_.Path() / "ssh_config"; }
    std::filesystem::path KnownHosts() const { return folder_.Path() / "known_hosts"; }
    std::filesystem::path Site() const { return folder_.Path() / "site root"; }
    std::filesystem::path AlbumFolder() const {
        return Site() / "photo" / "images" / "live" / "2005";
    }

    void WriteConfig(const std::filesystem::path& key) const {
        std::ofstream(ConfigFile()) << "Host sitehost\n"
                                    << "  HostName " << server_.Host() << "\n"
                                    << "  Port " << server_.Port() << "\n"
                                    << "  User " << server_.User() << "\n"
                                    << "  IdentityFile " << key.string() << "\n"
                                    << "  IdentitiesOnly yes\n"
                                    << "  UserKnownHostsFile " << KnownHosts().string() << "\n"
                                    << "  GlobalKnownHostsFile /dev/null\n";
    }
    void KnowTheHost() const { std::ofstream(KnownHosts()) << server_.KnownHostsLine() << "\n"; }

    CUploadPlace Place() const {
        // The root's blank is written as an address writes it.
        return *CUploadPlace::Parse(u"sftp://sitehost" +
                                    EncodeUrlPath(FromNarrow(Site().string())));
    }

    Item Picture(const std::string& name, std::size_t size, unsigned seed) {
        const std::filesystem::path local = folder_.Path() / "local" / name;
        WriteFile(local, RandomBytes(size, seed));
        return Item{local, PhotoSitePath(u"live", u"2005", FromNarrow(name))};
    }

    // The batch's host-key questions, answered with answer.
    struct Questions {
        std::mutex mutex;
        std::vector<std::string> asked;
        bool answer = false;
    };
    CUploadBatch::Listener Asking(Questions& questions) const {
        CUploadBatch::Listener listener;
        listener.ask_host_key = [&questions](const std::string& host, int port,
                                             const std::string& fingerprint,
                                             std::function<void(bool)> answer) {
            {
                std::lock_guard lock(questions.mutex);
                questions.asked.push_back(host + ":" + std::to_string(port) + " " + fingerprint);
            }
            answer(questions.answer);
        };
        return listener;
    }

    ShortHttpLimits limits_;
    // No agent of the machine's: the key of the configuration only.
    ScopedEnvironment no_agent_{"SSH_AUTH_SOCK", ""};
    TemporaryFolder folder_;
    TestSshServer server_;
};

TEST_F(SftpUploadTest, TwentyPicturesArriveWholeThroughAHostAlias) {
    KnowTheHost();
    std::vector<Item> items;
    std::vector<std::string> names;
    for (unsigned number = 0; number < 20; ++number) {
        names.push_back("photo " + std::to_string(number) + ".jpg");
        items.push_back(Picture(names.back(), 20000 + number * 997, number));
    }
    Questions questions;
    const std::vector<CUploadBatch::Result> results =
        UploadRun::All(Place(), items, Asking(questions));
    ASSERT_EQ(results.size(), 20u);
    for (const CUploadBatch::Result& result : results) {
        EXPECT_EQ(result.upload.outcome, UploadOutcome::kUploaded) << result.upload.detail;
        EXPECT_EQ(ReadFile(AlbumFolder() / names[result.index]),
                  ReadFile(items[result.index].local_file));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(FilesBelow(AlbumFolder()), names);
    EXPECT_TRUE(questions.asked.empty());
}

// An album folder of dots would put the file (and its temporary) beside the site's root: it is
// refused before the login, and nothing appears outside the root.
TEST_F(SftpUploadTest, AnAlbumFolderLeadingOutOfTheRootIsRefused) {
    KnowTheHost();
    const std::filesystem::path local = folder_.Path() / "local" / "index.php";
    WriteFile(local, "<?php echo 1;");
    const std::vector<Item> items = {
        Item{local, PhotoSitePath(u"live", u"../../../..", u"index.php")},
        Item{local, PhotoSitePath(u"live", u"..%2f..%2f..%2f..", u"index.php")},
        Picture("fine.jpg", 3000, 5)};
    Questions questions;
    const std::vector<CUploadBatch::Result> results =
        UploadRun::All(Place(), items, Asking(questions));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].upload.failure, UploadFailure::kOutsideRoot);
    EXPECT_EQ(results[1].upload.failure, UploadFailure::kOutsideRoot);
    EXPECT_EQ(results[2].upload.outcome, UploadOutcome::kUploaded) << results[2].upload.detail;
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "index.php"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / ".venlora-upload-index.php"));
    EXPECT_EQ(FilesBelow(Site()), std::vector<std::string>{"photo/images/live/2005/fine.jpg"});
}

TEST_F(SftpUploadTest, TheSameFileIsSkippedAndADifferentOneReplacedOnlyWhenAsked) {
    KnowTheHost();
    std::vector<Item> items = {Picture("same.jpg", 4000, 1), Picture("other.jpg", 4000, 2)};
    WriteFile(AlbumFolder() / "same.jpg", ReadFile(items[0].local_file));
    WriteFile(AlbumFolder() / "other.jpg", RandomBytes(4000, 77));
    std::vector<CUploadBatch::Result> results = UploadRun::All(Place(), items);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kSame);
    EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kDifferentExists);
    EXPECT_EQ(ReadFile(AlbumFolder() / "other.jpg"), RandomBytes(4000, 77));

    items[1].overwrite = true;
    results = UploadRun::All(Place(), {items[1]});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kUploaded) << results[0].upload.detail;
    EXPECT_EQ(ReadFile(AlbumFolder() / "other.jpg"), ReadFile(items[1].local_file));
    EXPECT_EQ(FilesBelow(AlbumFolder()), (std::vector<std::string>{"other.jpg", "same.jpg"}));
}

TEST_F(SftpUploadTest, AnUnknownHostKeyIsAskedWithItsFingerprintAndKeptOnlyWhenAccepted) {
    const std::vector<Item> items = {Picture("a.jpg", 3000, 1), Picture("b.jpg", 3000, 2)};
    Questions questions;
    questions.answer = false;
    std::vector<CUploadBatch::Result> results = UploadRun::All(Place(), items, Asking(questions));
    ASSERT_EQ(results.size(), 2u);
    for (const CUploadBatch::Result& result : results) {
        EXPECT_EQ(result.upload.failure, UploadFailure::kHostKeyUnknown);
    }
    const std::string question =
        server_.Host() + ":" + std::to_string(server_.Port()) + " " + server_.HostKeyFingerprint();
    // Asked once for the batch, not once per picture.
    EXPECT_EQ(questions.asked, std::vector<std::string>{question});
    EXPECT_FALSE(std::filesystem::exists(KnownHosts()) &&
                 std::filesystem::file_size(KnownHosts()) > 0);
    EXPECT_TRUE(FilesBelow(Site()).empty());

    questions.asked.clear();
    questions.answer = true;
    results = UploadRun::All(Place(), items, Asking(questions));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kUploaded) << results[1].upload.detail;
    EXPECT_EQ(questions.asked, std::vector<std::string>{question});
    // Remembered where OpenSSH finds it: ssh-keygen knows the host now, and no question follows.
    int status = -1;
    TestSshServer::Capture({"ssh-keygen", "-F", "[127.0.0.1]:" + std::to_string(server_.Port()),
                            "-f", KnownHosts().string()},
                           &status);
    EXPECT_EQ(status, 0);
    questions.asked.clear();
    std::filesystem::remove(AlbumFolder() / "a.jpg");
    results = UploadRun::All(Place(), {items[0]}, Asking(questions));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kUploaded);
    EXPECT_TRUE(questions.asked.empty());
}

// A known_hosts edited by hand may end without a line feed: the accepted key goes on a line of
// its own, and both the old line and the new key are found afterwards.
TEST_F(SftpUploadTest, AnAcceptedKeyStartsALineOfItsOwnAfterALastLineWithoutLineFeed) {
    const std::string line = server_.KnownHostsLine();
    const std::string other = "other.example.org" + line.substr(line.find(' '));
    std::ofstream(KnownHosts(), std::ios::binary) << other;
    Questions questions;
    questions.answer = true;
    std::vector<CUploadBatch::Result> results =
        UploadRun::All(Place(), {Picture("a.jpg", 3000, 1)}, Asking(questions));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kUploaded) << results[0].upload.detail;
    ASSERT_EQ(questions.asked.size(), 1u);
    for (const std::string& host :
         {std::string("other.example.org"), "[127.0.0.1]:" + std::to_string(server_.Port())}) {
        int status = -1;
        TestSshServer::Capture({"ssh-keygen", "-F", host, "-f", KnownHosts().string()}, &status);
        EXPECT_EQ(status, 0) << host << " is not found in:\n" << ReadFile(KnownHosts());
    }
    EXPECT_EQ(ReadFile(KnownHosts()).rfind(other + "\n", 0), 0u) << ReadFile(KnownHosts());
    // The next upload finds the key: no second question.
    questions.asked.clear();
    results = UploadRun::All(Place(), {Picture("b.jpg", 3000, 2)}, Asking(questions));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kUploaded) << results[0].upload.detail;
    EXPECT_TRUE(questions.asked.empty());
}

TEST_F(SftpUploadTest, AChangedHostKeyIsRefusedWithoutAQuestion) {
    KnowTheHost();
    server_.Stop();
    server_.ReplaceHostKey();
    ASSERT_TRUE(server_.Start()) << server_.Log();
    const std::string known = ReadFile(KnownHosts());
    Questions questions;
    questions.answer = true;
    const std::vector<CUploadBatch::Result> results = UploadRun::All(
        Place(), {Picture("a.jpg", 3000, 1), Picture("b.jpg", 3000, 2)}, Asking(questions));
    ASSERT_EQ(results.size(), 2u);
    for (const CUploadBatch::Result& result : results) {
        EXPECT_EQ(result.upload.outcome, UploadOutcome::kFailed);
        EXPECT_EQ(result.upload.failure, UploadFailure::kHostKeyChanged);
    }
    EXPECT_TRUE(questions.asked.empty());
    EXPECT_EQ(ReadFile(KnownHosts()), known);
    EXPECT_TRUE(FilesBelow(Site()).empty());
}

TEST_F(SftpUploadTest, AKeyTheServerDoesNotKnowIsALoginRefused) {
    KnowTheHost();
    WriteConfig(server_.UnauthorizedKeyFile());
    const std::vector<CUploadBatch::Result> results =
        UploadRun::All(Place(), {Picture("a.jpg", 3000, 1), Picture("b.jpg", 3000, 2)});
    ASSERT_EQ(results.size(), 2u);
    for (const CUploadBatch::Result& result : results) {
        EXPECT_EQ(result.upload.failure, UploadFailure::kLoginRefused);
    }
    EXPECT_TRUE(FilesBelow(Site()).empty());
}

TEST_F(SftpUploadTest, AFileWhereTheFolderShouldBeIsNamedAndTheRestGoOn) {
    KnowTheHost();
    WriteFile(Site() / "photo" / "images" / "blocked", "a file");
    Item blocked = Picture("x.jpg", 3000, 3);
    blocked.encoded_path = "/photo/images/blocked/2005/x.jpg";
    const std::vector<CUploadBatch::Result> results =
        UploadRun::All(Place(), {blocked, Picture("a.jpg", 3000, 1)});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kFailed);
    EXPECT_EQ(results[0].upload.failure, UploadFailure::kNoFolder) << results[0].upload.detail;
    EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kUploaded);
}

// A disk that fills up during the transfer, as OpenSSH's sftp-server meets it: its writes fail
// with ENOSPC (here the temporary name leads to /dev/full, which no one needs to be root to make
// full). The server said so; the link was fine, and the next picture goes through.
TEST_F(SftpUploadTest, AWriteTheServerFailsIsNamedAndTheNextPictureGoesThrough) {
    KnowTheHost();
    std::filesystem::create_directories(AlbumFolder());
    std::filesystem::create_symlink("/dev/full",
                                    AlbumFolder() / CPictureUpload::TemporaryName("full.jpg"));
    const std::vector<CUploadBatch::Result> results =
        UploadRun::All(Place(), {Picture("full.jpg", 3000, 1), Picture("after.jpg", 3000, 2)});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kFailed);
    EXPECT_EQ(results[0].upload.failure, UploadFailure::kWriteFailed) << results[0].upload.detail;
    EXPECT_EQ(results[1].upload.outcome, UploadOutcome::kUploaded) << results[1].upload.detail;
    EXPECT_EQ(FilesBelow(AlbumFolder()), std::vector<std::string>{"after.jpg"});
}

TEST_F(SftpUploadTest, StoppingMidUploadLeavesNothingUnderTheNameNorBehindIt) {
    KnowTheHost();
    const std::vector<Item> items = {Picture("big.jpg", 48u << 20, 7)};
    bool began = false;
    const std::vector<CUploadBatch::Result> results = UploadRun::StoppedMidway(
        Place(), items, AlbumFolder() / CPictureUpload::TemporaryName("big.jpg"), 0, began);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].upload.outcome, UploadOutcome::kStopped);
    EXPECT_TRUE(FilesBelow(AlbumFolder()).empty());
}

}  // namespace
