/*
 * Runs CDownloadBatch against a local HttpTestServer and, for connect time-outs, against a
 * listener that never accepts. A test routes its answers first and then constructs a batch from a
 * list of addresses; construction alone starts the transfers. Results come back through a Reports
 * object on which the test thread waits, and they are then compared with the server's own counts
 * of connections and waiting requests. The time limits in the checks hold only under the short
 * HTTP limits that the fixture sets up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/utf.h"
#include "http_test_server.h"
#include "site/download_batch.h"
#include "site_test_support.h"
#include "support/test_database.h"
#include "unaccepting_listener.h"

namespace {

using Answer = HttpTestServer::Answer;
using Clock = std::chrono::steady_clock;

// What a batch reported, in the order it reported it.
class Reports {
  public:
    // The returned function keeps a pointer to this object, so a Reports must outlive the batch it
    // listens to. The tests declare it before the batch for that reason. Results arrive while the
    // test thread is blocked in WaitFor, hence the lock around the vector.
    CDownloadBatch::Listener Listener() {
        return [this](const CDownloadBatch::Result& result) {
            std::lock_guard lock(mutex_);
            results_.push_back(result);
            changed_.notify_all();
        };
    }
    // Waits until count results are in (or the time is up) and returns what is in.
    std::vector<CDownloadBatch::Result> WaitFor(std::size_t count,
                                                std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before the first wait too, so results that came in earlier are
        // not missed. After a time-out the vector may hold fewer than count entries, which is why
        // callers check the size before they use the results.
        changed_.wait_for(lock, limit, [&] { return results_.size() >= count; });
        return results_;
    }
    // Returns a copy without waiting, for checks that nothing more has been reported.
    std::vector<CDownloadBatch::Result> Now() {
        std::lock_guard lock(mutex_);
        return results_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CDownloadBatch::Result> results_;
};

// Polls until the condition holds or the time is up.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const Clock::time_point end = Clock::now() + limit;
    // The condition is tested before the clock, so it is evaluated at least once even with a limit
    // of zero. It runs on the test thread about every 10 ms and should be cheap.
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class DownloadBatchTest : public ::testing::Test {
  protected:
    // Points the cache at this test's own folder, so a copy left by another test can't turn a
    // transfer into a conditional request.
    void SetUp() override { cache_home_.emplace("XDG_CACHE_HOME", folder_.Path().string()); }
    // Ends the override while folder_ still exists; the members themselves are destroyed only
    // after TearDown.
    void TearDown() override { cache_home_.reset(); }

    static std::string Content(const std::u16string& path) {
        return TestDatabase::ReadFile(std::filesystem::path(ToNarrow(path)));
    }
    // Picture 3 becomes "/photo/3.jpg". The same text serves as the route's key and as the end of
    // the address, so the two can't drift apart.
    static std::string Target(int picture) { return "/photo/" + std::to_string(picture) + ".jpg"; }

    ShortHttpLimits limits_;
    TemporaryFolder folder_;
    std::optional<ScopedEnvironment> cache_home_;
    HttpTestServer server_;
};

TEST_F(DownloadBatchTest, PicturesComeConcurrentlyInAnyOrderEachReportedOnceByItsPlace) {
    constexpr int kPictures = 24;
    std::vector<std::u16string> addresses;
    for (int picture = 0; picture < kPictures; ++picture) {
        // The later a picture stands in the list, the sooner its server answers.
        Answer answer = Answer::Complete(200, "picture " + std::to_string(picture));
        // Picture 0 waits 24 * 15 = 360 ms and picture 23 only 15 ms, so transfers that run side
        // by side finish out of list order.
        answer.delay_ms = (kPictures - picture) * 15;
        server_.Route(Target(picture), answer);
        addresses.push_back(server_.Url(Target(picture)));
    }
    // Two places that must fail: index 24 has no route and gets a 404, and index 25 can't be
    // requested at all. Both still have to be reported, so 26 results are expected.
    addresses.push_back(server_.Url("/photo/missing.jpg"));
    addresses.push_back(u"not an address");

    Reports reports;
    CDownloadBatch batch(addresses, reports.Listener());
    const auto results = reports.WaitFor(addresses.size(), std::chrono::seconds(20));
    ASSERT_EQ(results.size(), addresses.size());
    std::vector<int> times_reported(addresses.size(), 0);
    std::vector<std::size_t> arrival_order;
    for (const CDownloadBatch::Result& result : results) {
        // Stops the test before an index out of range is used on times_reported below.
        ASSERT_LT(result.index, addresses.size());
        ++times_reported[result.index];
        if (result.index < kPictures) {
            arrival_order.push_back(result.index);
            EXPECT_EQ(Content(result.path), "picture " + std::to_string(result.index));
        } else {
            EXPECT_EQ(result.path, u"") << result.index;
        }
    }
    // The total alone would not show a place reported twice while another is left out; one count
    // per place does.
    EXPECT_EQ(times_reported, std::vector<int>(addresses.size(), 1));
    // A batch that loaded one picture after another would report 0, 1, 2 and so on, and fail here.
    EXPECT_FALSE(std::is_sorted(arrival_order.begin(), arrival_order.end()));
    // Several at once, but no more than the limit per server.
    EXPECT_GT(server_.PeakWaiting(), 1);
    EXPECT_LE(server_.PeakWaiting(), CDownloadBatch::kPerServer);
    // One connection for each of the 24 pictures and one for the 404. The text that is not an
    // address must not reach the server.
    EXPECT_EQ(server_.Connections(), kPictures + 1);
}

TEST_F(DownloadBatchTest, AnUnchangedCachedCopyIsKeptWithoutANewTransfer) {
    server_.Route(Target(1), Answer::Complete(200, "logo", 0,
                                              "Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT\r\n"));
    Reports first;
    {
        // The inner scope destroys this batch before the route changes and the second batch asks
        // for the same address.
        CDownloadBatch batch({server_.Url(Target(1))}, first.Listener());
        ASSERT_EQ(first.WaitFor(1, std::chrono::seconds(5)).size(), 1u);
    }
    const std::u16string path = first.Now()[0].path;
    ASSERT_FALSE(path.empty());

    // The server sends this 304 whatever the request says, so the If-Modified-Since check at the
    // end is what proves that the batch asked conditionally. With no body in the answer, "logo"
    // can only come from the file already cached.
    server_.Route(Target(1), Answer::Complete(304, ""));
    Reports second;
    CDownloadBatch batch({server_.Url(Target(1))}, second.Listener());
    const auto results = second.WaitFor(1, std::chrono::seconds(5));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].path, path);
    EXPECT_EQ(Content(path), "logo");
    EXPECT_EQ(server_.Requests().back().Header("If-Modified-Since"),
              "Tue, 15 Nov 1994 08:12:31 GMT");
}

TEST_F(DownloadBatchTest, AServerThatNeverAcceptsFailsAllItsPicturesWithinOneConnectTimeout) {
    // Takes the places 0 to 19 of the batch; the reachable server gets place 20.
    UnacceptingListener silent_host;
    server_.Route(Target(1), Answer::Complete(200, "reachable"));
    std::vector<std::u16string> addresses;
    for (int picture = 0; picture < 20; ++picture) {
        addresses.push_back(FromNarrow("http://" + silent_host.Origin() + Target(picture)));
    }
    // Another server in the same batch is not held up by it.
    addresses.push_back(server_.Url(Target(1)));

    const Clock::time_point start = Clock::now();
    Reports reports;
    CDownloadBatch batch(addresses, reports.Listener());
    // Far longer than the expected time, so a batch that waits once per group still delivers its
    // results and is caught by the elapsed time below.
    const auto results = reports.WaitFor(addresses.size(), std::chrono::seconds(30));
    const auto elapsed = Clock::now() - start;
    ASSERT_EQ(results.size(), addresses.size());
    for (const CDownloadBatch::Result& result : results) {
        if (result.index == 20) {
            EXPECT_EQ(Content(result.path), "reachable");
        } else {
            EXPECT_EQ(result.path, u"") << result.index;
        }
    }
    // One connect time-out (2 s here) and some slack; waiting it out once per group of
    // transfers, or once per picture, would take three or twenty times as long.
    const auto connect_timeout =
        std::chrono::milliseconds(CHttpLimits::Current().connect_timeout_ms);
    // With a connect time-out of 2000 ms the limit is 3000 ms. Multiplying before dividing keeps
    // the half in integer arithmetic.
    EXPECT_LT(elapsed, connect_timeout * 3 / 2);
}

TEST_F(DownloadBatchTest, CancelEndsTheRunningTransfersAndStartsNoOther) {
    std::vector<std::u16string> addresses;
    // Only places 0 and 1 ever get an answer. The 18 silent ones are enough to fill the server's
    // limit and leave others waiting, which Cancel must keep from starting.
    for (int picture = 0; picture < 20; ++picture) {
        server_.Route(Target(picture),
                      picture < 2 ? Answer::Complete(200, "quick") : Answer::Silent());
        addresses.push_back(server_.Url(Target(picture)));
    }
    Reports reports;
    // Held by pointer so that the batch stays alive through all the checks: what they see is the
    // effect of Cancel and not of the destructor.
    auto batch = std::make_unique<CDownloadBatch>(addresses, reports.Listener());
    ASSERT_EQ(reports.WaitFor(2, std::chrono::seconds(5)).size(), 2u);
    // The two answered places are taken by silent ones: the limit of the server is reached.
    ASSERT_TRUE(Eventually([&] { return server_.OpenNow() == CDownloadBatch::kPerServer; }));

    batch->Cancel();
    // Sooner than the silent server's stall limit (1 s here) would end them.
    EXPECT_TRUE(Eventually([&] { return server_.OpenNow() == 0; }, std::chrono::milliseconds(700)))
        << "the running transfers close their connections";
    // Past that limit, a batch still running would have started the next transfers.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // The two quick transfers and the silent ones that replaced them. A larger number would mean
    // that a waiting picture was started after Cancel.
    EXPECT_EQ(server_.Connections(), 2 + CDownloadBatch::kPerServer);
    // Cancelled pictures are not reported, not even with an empty path.
    EXPECT_EQ(reports.Now().size(), 2u);
    batch.reset();
}

TEST_F(DownloadBatchTest, DestroyingARunningBatchEndsItAtOnce) {
    for (int picture = 0; picture < 12; ++picture) {
        server_.Route(Target(picture), Answer::Silent());
    }
    std::vector<std::u16string> addresses;
    for (int picture = 0; picture < 12; ++picture) {
        addresses.push_back(server_.Url(Target(picture)));
    }
    Reports reports;
    auto batch = std::make_unique<CDownloadBatch>(addresses, reports.Listener());
    // Destruction is to be tested with transfers under way, so the test waits until the server
    // really holds its full number of connections.
    ASSERT_TRUE(Eventually([&] { return server_.OpenNow() == CDownloadBatch::kPerServer; }));
    const Clock::time_point start = Clock::now();
    // The destructor runs without a Cancel before it and has to end the transfers by itself.
    batch.reset();
    // Well before the silent server's stall limit (1 s here) would end the transfers.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(700));
    // No answer was ever sent, so a report here could only come from the ending of the batch,
    // which must stay quiet.
    EXPECT_TRUE(reports.Now().empty());
    EXPECT_TRUE(Eventually([&] { return server_.OpenNow() == 0; }, std::chrono::milliseconds(700)));
}

}  // namespace
