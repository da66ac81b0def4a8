#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/utf.h"
#include "http_test_server.h"
#include "site/http_limits.h"
#include "site/site_client.h"
#include "site_test_support.h"

namespace {

using Answer = HttpTestServer::Answer;

class SiteClientTest : public ::testing::Test {
  protected:
    ShortHttpLimits limits_;
    HttpTestServer server_;
};

TEST_F(SiteClientTest, CacheRebuildAddressSendsTheHttp10RequestWithAgentAndReferer) {
    const std::u16string url =
        SqlFormat(CStringTable::Get(166), {FromNarrow(server_.Origin()), std::u16string(u"eword")});
    server_.Route("/include/gencache.php?t=eword", Answer::Complete(200, Utf16LeBytes(u"完成")));

    std::u16string body = u"before";
    EXPECT_TRUE(CSiteClient::Request(url, body));
    EXPECT_EQ(body, u"完成");

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const HttpTestServer::Received& request = requests.front();
    EXPECT_EQ(request.request_line, "GET /include/gencache.php?t=eword HTTP/1.0");
    EXPECT_EQ(request.Header("Host"), server_.Origin());
    EXPECT_EQ(request.Header("User-Agent"), "Venlora");
    EXPECT_EQ(request.Header("Referer"), "Venlora");
    EXPECT_FALSE(request.HasHeader("Accept"));
    EXPECT_EQ(request.Header("Pragma"), "no-cache");
    EXPECT_TRUE(request.body.empty());
}

TEST_F(SiteClientTest, StatusDecidesAndOnlySuccessReplacesTheBody) {
    struct Case {
        std::string target;
        Answer answer;
        bool result;
        std::u16string body;
    };
    const Case cases[] = {
        {"/empty", Answer::Complete(200, ""), true, u""},
        {"/text", Answer::Complete(200, Utf16LeBytes(u"<!--Name-->星")), true, u"<!--Name-->星"},
        {"/odd", Answer::Complete(200, std::string("A\0B\0C", 5)), true, u"AB"},
        {"/missing", Answer::Complete(404, Utf16LeBytes(u"not here")), false, u"untouched"},
        {"/error", Answer::Complete(500, Utf16LeBytes(u"broken")), false, u"untouched"},
        {"/created", Answer::Complete(201, Utf16LeBytes(u"made")), false, u"untouched"},
    };
    for (const Case& c : cases) {
        server_.Route(c.target, c.answer);
        std::u16string body = u"untouched";
        EXPECT_EQ(CSiteClient::Request(server_.Url(c.target), body), c.result) << c.target;
        EXPECT_EQ(body, c.body) << c.target;
    }
}

TEST_F(SiteClientTest, BodyArrivingInOddPiecesIsJoinedOnBytes) {
    // 2500 code units, 5000 bytes, sent in pieces of 1023 bytes: every piece ends inside a code
    // unit, and the pieces ending at bytes 1023 and 2046 fall inside surrogate pairs.
    const std::u16string pattern = u"Zavu 歌迷之星 ";
    std::u16string text;
    for (std::size_t i = 0; text.size() < 2500; ++i) {
        text.push_back(pattern[i % pattern.size()]);
    }
    for (const std::size_t at : {511u, 1022u, 2400u}) {
        text[at] = 0xD83C;  // U+1F3B5
        text[at + 1] = 0xDFB5;
    }
    ASSERT_EQ(text.size(), 2500u);
    const Answer answer = Answer::Complete(200, Utf16LeBytes(text), 1023);
    ASSERT_EQ(answer.writes.size(), 1u + 5u);
    server_.Route("/include/star.php", answer);

    std::u16string body;
    EXPECT_TRUE(CSiteClient::Request(server_.Url("/include/star.php"), body));
    EXPECT_EQ(body, text);
}

TEST_F(SiteClientTest, RedirectsAreFollowedAndTheFinalStatusCounts) {
    struct Case {
        std::string target;
        Answer answer;
        std::string final_target;
        bool result;
    };
    server_.Route("/final", Answer::Complete(200, Utf16LeBytes(u"final page")));
    const Case cases[] = {
        {"/moved", Answer::Redirect(301, "http://" + server_.Origin() + "/final"), "/final", true},
        {"/found", Answer::Redirect(302, "/final"), "/final", true},
        {"/gone", Answer::Redirect(302, "/nowhere"), "/nowhere", false},
    };
    for (const Case& c : cases) {
        server_.Route(c.target, c.answer);
        const std::size_t before = server_.Requests().size();
        std::u16string body = u"untouched";
        EXPECT_EQ(CSiteClient::Request(server_.Url(c.target), body), c.result) << c.target;
        EXPECT_EQ(body, c.result ? u"final page" : u"untouched") << c.target;
        const auto requests = server_.Requests();
        ASSERT_EQ(requests.size(), before + 2) << c.target;
        EXPECT_EQ(requests.back().request_line, "GET " + c.final_target + " HTTP/1.0");
        EXPECT_EQ(requests.back().Header("User-Agent"), "Venlora");
    }
}

TEST_F(SiteClientTest, RedirectLoopEndsWithFalse) {
    server_.Route("/loop", Answer::Redirect(302, "/loop"));
    std::u16string body = u"untouched";
    EXPECT_FALSE(CSiteClient::Request(server_.Url("/loop"), body));
    EXPECT_EQ(body, u"untouched");
    EXPECT_EQ(server_.Requests().size(),
              static_cast<std::size_t>(CHttpLimits::Current().max_redirects + 1));
}

TEST_F(SiteClientTest, SilentServerEndsByTheTimeOut) {
    server_.Route("/silent", Answer::Silent());
    std::u16string body = u"untouched";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CSiteClient::Request(server_.Url("/silent"), body));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(body, u"untouched");
    EXPECT_EQ(server_.Connections(), 1);
    EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST_F(SiteClientTest, BodyBrokenOffAfterStatus200IsKeptAsFarAsItCame) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n";
    Answer closes_early;
    closes_early.writes = {head, Utf16LeBytes(u"part")};
    Answer stalls = closes_early;
    stalls.hold_open = true;
    server_.Route("/closes", closes_early);
    server_.Route("/stalls", stalls);
    for (const std::string target : {"/closes", "/stalls"}) {
        std::u16string body = u"untouched";
        EXPECT_TRUE(CSiteClient::Request(server_.Url(target), body)) << target;
        EXPECT_EQ(body, u"part") << target;
    }
}

TEST_F(SiteClientTest, SilentServerBeforeTheStatusLineCompletesFails) {
    // Half a status line, then nothing: no answer was given.
    Answer half;
    half.writes = {"HTTP/1.0 200 OK\r\nContent-"};
    half.hold_open = true;
    server_.Route("/half", half);
    std::u16string body = u"untouched";
    EXPECT_FALSE(CSiteClient::Request(server_.Url("/half"), body));
    EXPECT_EQ(body, u"untouched");
}

TEST_F(SiteClientTest, AddressesThatCannotBeUsedSendNothing) {
    const std::string origin = server_.Origin();
    const std::u16string long_host(CSiteClient::kMaxPartLength + 1, u'h');
    const std::u16string too_long_path =
        server_.Url("/" + std::string(CSiteClient::kMaxPartLength, 'p'));
    const std::u16string refused[] = {
        too_long_path,
        server_.Url("/x?" + std::string(CSiteClient::kMaxPartLength - 2, 'q')),
        u"http://" + long_host + u"/x",
        FromNarrow(origin + "/x"),
        FromNarrow("ftp://" + origin + "/x"),
        FromNarrow("http://127.0.0.1:" + std::to_string(server_.Port()) + "x/x"),
        u"http://",
    };
    for (const std::u16string& url : refused) {
        std::u16string body = u"untouched";
        EXPECT_FALSE(CSiteClient::Request(url, body)) << ToUtf8(url);
        EXPECT_EQ(body, u"untouched");
    }
    EXPECT_EQ(server_.Connections(), 0);

    // 259 characters of path are still allowed.
    const std::string longest = "/" + std::string(CSiteClient::kMaxPartLength - 1, 'p');
    server_.Route(longest, Answer::Complete(200, Utf16LeBytes(u"ok")));
    std::u16string body;
    EXPECT_TRUE(CSiteClient::Request(server_.Url(longest), body));
    EXPECT_EQ(body, u"ok");
}

TEST_F(SiteClientTest, UnreachableServerFails) {
    std::u16string url;
    {
        HttpTestServer gone;
        url = gone.Url("/include/star.php");
    }
    std::u16string body = u"untouched";
    EXPECT_FALSE(CSiteClient::Request(url, body));
    EXPECT_EQ(body, u"untouched");
}

TEST_F(SiteClientTest, PostSendsTheVerbWithoutABody) {
    server_.Route("/include/star.php", Answer::Complete(200, Utf16LeBytes(u"ok")));
    std::u16string body;
    EXPECT_TRUE(CSiteClient::Request(server_.Url("/include/star.php"), body, true));
    EXPECT_EQ(body, u"ok");
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().request_line, "POST /include/star.php HTTP/1.0");
    EXPECT_EQ(requests.front().Header("Content-Length"), "0");
    EXPECT_FALSE(requests.front().HasHeader("Content-Type"));
    EXPECT_EQ(requests.front().Header("Referer"), "Venlora");
}

}  // namespace
