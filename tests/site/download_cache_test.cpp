/*
 * Checks DownloadToCache, which fetches one address and returns the path of the cached file, or an
 * empty path on failure. The fixture moves the user's cache folder into a temporary one and runs a
 * local HTTP server whose routes each test sets, and changes between calls to play a server whose
 * content has changed or whose transfer breaks. The checks look at the returned path, the bytes on
 * disk and the number of files in the cache folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/utf.h"
#include "http_test_server.h"
#include "site/download_cache.h"
#include "site_test_support.h"
#include "support/test_database.h"

namespace {

using Answer = HttpTestServer::Answer;

class DownloadCacheTest : public ::testing::Test {
  protected:
    // Has to happen before the first download of a test, or the file would land in the real user's
    // cache.
    void SetUp() override { cache_home_.emplace("XDG_CACHE_HOME", folder_.Path().string()); }
    void TearDown() override { cache_home_.reset(); }

    std::filesystem::path CacheFolder() const { return folder_.Path() / "venlora"; }

    std::vector<std::filesystem::path> CachedFiles() const {
        std::vector<std::filesystem::path> files;
        // The folder may not exist before the first successful download, and iterating over an
        // absent one would throw. Every entry is listed whatever its name, so a leftover temporary
        // file shows up in the count.
        if (std::filesystem::exists(CacheFolder())) {
            for (const auto& entry : std::filesystem::directory_iterator(CacheFolder())) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    static std::string Content(const std::u16string& path) {
        return TestDatabase::ReadFile(std::filesystem::path(ToNarrow(path)));
    }

    ShortHttpLimits limits_;
    TemporaryFolder folder_;
    std::optional<ScopedEnvironment> cache_home_;
    HttpTestServer server_;
};

TEST_F(DownloadCacheTest, EachAddressHasOneFileInTheUsersCacheFolder) {
    server_.Route("/photo/images/live/2005/a.jpg", Answer::Complete(200, "first picture"));
    server_.Route("/photo/images/live/2005/b.jpg", Answer::Complete(200, "second picture"));

    // The addresses differ only in their last letter, so a cache name built from the folder or the
    // extension alone would make them collide.
    const std::u16string first = DownloadToCache(server_.Url("/photo/images/live/2005/a.jpg"));
    const std::u16string second = DownloadToCache(server_.Url("/photo/images/live/2005/b.jpg"));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::path(ToNarrow(first)).parent_path(), CacheFolder());
    EXPECT_TRUE(first.ends_with(u".jpg"));
    EXPECT_EQ(Content(first), "first picture");
    EXPECT_EQ(Content(second), "second picture");
    EXPECT_EQ(CachedFiles().size(), 2u) << "no temporary file is left behind";

    // The same address again replaces its own file.
    server_.Route("/photo/images/live/2005/a.jpg", Answer::Complete(200, "changed picture"));
    // The path depends on the address and not on the content, so a path handed out earlier now
    // leads to the new picture.
    EXPECT_EQ(DownloadToCache(server_.Url("/photo/images/live/2005/a.jpg")), first);
    EXPECT_EQ(Content(first), "changed picture");
    EXPECT_EQ(CachedFiles().size(), 2u);
}

TEST_F(DownloadCacheTest, UnchangedCopyIsKeptWithoutANewTransfer) {
    const std::string target = "/friend/logo.gif";
    server_.Route(target, Answer::Complete(200, "logo", 0,
                                           "Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT\r\n"));
    const std::u16string path = DownloadToCache(server_.Url(target));
    ASSERT_FALSE(path.empty());

    server_.Route(target, Answer::Complete(304, ""));
    EXPECT_EQ(DownloadToCache(server_.Url(target)), path);
    EXPECT_EQ(Content(path), "logo");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Without a cached copy there is no date to send. The header appears only in the second
    // request, with the very text the server gave as Last-Modified.
    EXPECT_FALSE(requests[0].HasHeader("If-Modified-Since"));
    EXPECT_EQ(requests[1].Header("If-Modified-Since"), "Tue, 15 Nov 1994 08:12:31 GMT");
}

TEST_F(DownloadCacheTest, AddressWithBlanksAndChineseNamesIsSentEncoded) {
    // Routes are matched against the target as received, without decoding, so only this exact
    // encoding finds the answer; anything else gets a 404 and an empty path. Each Chinese
    // character is three UTF-8 bytes, for example 演 as %E6%BC%94, and the blank becomes %20.
    server_.Route("/photo/images/%E6%BC%94%E5%94%B1%E4%BC%9A/2005/%E7%85%A7%E7%89%87%201.png",
                  Answer::Complete(200, "picture"));
    const std::u16string path =
        DownloadToCache(server_.Url("/photo/images/") + u"演唱会/2005/照片 1.png");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(Content(path), "picture");
}

TEST_F(DownloadCacheTest, FailuresGiveTheEmptyPathAndLeaveNoFile) {
    Answer broken;
    // Announces 100 bytes, sends 14 and closes: a transfer that looks successful until it ends too
    // early.
    broken.writes = {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", "half a picture"};
    server_.Route("/broken.jpg", broken);
    server_.Route("/silent.jpg", Answer::Silent());
    std::u16string unreachable;
    {
        // This server is destroyed at the end of the block, which leaves an address with a valid
        // form but nobody listening on its port.
        HttpTestServer gone;
        unreachable = gone.Url("/a.jpg");
    }
    const std::u16string addresses[] = {
        server_.Url("/missing.jpg"), server_.Url("/broken.jpg"),
        server_.Url("/silent.jpg"),  unreachable,
        u"not an address",
    };
    for (const std::u16string& address : addresses) {
        EXPECT_EQ(DownloadToCache(address), u"") << ToUtf8(address);
    }
    // Covers all five failures together, so a partial file from any one of them would be found
    // here.
    EXPECT_TRUE(CachedFiles().empty());
}

TEST_F(DownloadCacheTest, BrokenTransferKeepsTheCompleteCopy) {
    server_.Route("/a.jpg", Answer::Complete(200, "complete picture"));
    const std::u16string path = DownloadToCache(server_.Url("/a.jpg"));
    ASSERT_FALSE(path.empty());

    Answer broken;
    broken.writes = {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n", "half"};
    server_.Route("/a.jpg", broken);
    // The result tells of this transfer, not of the cache: it is empty although an older complete
    // copy is still there.
    EXPECT_EQ(DownloadToCache(server_.Url("/a.jpg")), u"");
    EXPECT_EQ(Content(path), "complete picture");
    // The single file is the old copy; the half picture has left nothing beside it.
    EXPECT_EQ(CachedFiles().size(), 1u);
}

}  // namespace
