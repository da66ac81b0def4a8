#include "bench_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "data/sql_format.h"
#include "data/sql_script.h"
#include "data/utf.h"

namespace {

// The "=" is part of the match, so asking for host skips a line such as hostname=x. The first
// match wins, its value is returned untrimmed, and a missing key gives an empty string.
std::string Field(const std::string& content, const std::string& key) {
    std::istringstream lines(content);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

const char16_t* const kWords[] = {u"演唱会", u"新专辑", u"巡回", u"发布", u"歌迷",   u"见面会",
                                  u"电台",   u"访谈",   u"Zavu", u"单曲", u"排行榜", u"冠军",
                                  u"录音室", u"MV",     u"首播", u"慈善", u"颁奖礼", u"最佳"};

std::u16string Words(std::mt19937& random, int count) {
    std::u16string text;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
    for (int i = 0; i < count; ++i) {
        text += kWords[pick(random)];
        // A comma follows every ninth word: 8 words get none, 120 words get 13.
        if (i % 9 == 8) {
            text += u"，";
        }
    }
    return text + u"。";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

BenchServer BenchServer::FromEnvironment() {
    BenchServer server;
    const char* file = std::getenv("VENLORA_BENCH_SERVER");
    // Without the server file there is nothing to measure, so the whole process ends here and
    // callers need no check.
    if (file == nullptr) {
        std::fprintf(stderr, "VENLORA_BENCH_SERVER is not set: run ./venlora.sh bench\n");
        std::exit(2);
    }
    const std::string content = ReadAll(file);
    server.host = Field(content, "host");
    server.port = std::atoi(Field(content, "port").c_str());
    server.account = Field(content, "account");
    server.password = Field(content, "password");
    server.socket = Field(content, "socket");
    return server;
}

std::unique_ptr<CDbConnection> BenchServer::Connect(const std::u16string& database) const {
    return std::make_unique<CDbConnection>(FromUtf8(host), database, FromUtf8(account),
                                           FromUtf8(password), port);
}

bool BenchServer::CreateDatabase(const std::u16string& database) const {
    // Connects with no database name, because the one asked for may not exist yet.
    auto admin = Connect(u"");
    if (!admin->IsConnected()) {
        return false;
    }
    admin->Execute(u"DROP DATABASE IF EXISTS " + database);
    if (!admin->Execute(u"CREATE DATABASE " + database + u" CHARACTER SET utf8mb4")) {
        return false;
    }
    const char* source = std::getenv("VENLORA_SOURCE_DIR");
    const std::string schema =
        ReadAll(std::string(source ? source : ".") + "/resources/schema.sql");
    auto db = Connect(database);
    // Statements run one at a time, in script order. The first failure leaves a partly built
    // database, which the next call drops.
    for (const std::string& statement : SplitSqlScript(schema)) {
        if (!db->Execute(FromUtf8(statement))) {
            std::fprintf(stderr, "schema statement failed: %s\n", statement.c_str());
            return false;
        }
    }
    return true;
}

double BenchServer::ClientStreamSeconds(const std::string& database,
                                        const std::string& statement) const {
    // The password goes through the environment of the child, never its command line.
    setenv("MYSQL_PWD", password.c_str(), 1);
    const std::string command = "mariadb --no-defaults --quick --batch -h " + host + " -P " +
                                std::to_string(port) + " -u " + account + " " + database +
                                " -e \"" + statement + "\" > /dev/null";
    // The time covers starting the shell and the client and connecting, as well as the streaming
    // itself.
    Stopwatch watch;
    const int status = std::system(command.c_str());
    const double seconds = watch.Seconds();
    unsetenv("MYSQL_PWD");
    // A failed command gives -1, so callers can tell it from a real time.
    return status == 0 ? seconds : -1.0;
}

std::size_t PeakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // VmHWM is the kernel's high-water mark of resident memory in KiB; the label is six
        // characters long, and strtoull skips the padding after it.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtoull(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

bool FillNews(CDbConnection& db, int rows) {
    // The fixed seed makes repeated runs insert the same texts, which keeps their timings
    // comparable.
    std::mt19937 random(7);
    const int batch = 500;
    // With 1200 rows the batches are 0-499, 500-999 and 1000-1199. A count of zero or less sends
    // nothing and succeeds.
    for (int done = 0; done < rows; done += batch) {
        std::u16string statement =
            u"insert into news (poster,name,email,title,image,newsdate,newskey,posttime,fromip,"
            u"publish,content) values ";
        for (int i = done; i < std::min(rows, done + batch); ++i) {
            if (i != done) {
                statement += u",";
            }
            // The day stays within 1 to 28, valid in any month: i = 30 gives 3. The braced list is
            // evaluated left to right, so the random words are drawn for title, key and content in
            // that order.
            statement += SqlFormat(
                u"(1,'admin','admin@zavu.example.com','%s','N','2026-12-%d','%s',Now(),"
                u"'127.0.0.1','Y','%s')",
                {SqlEscape(Words(random, 8)), std::int64_t{1 + i % 28}, SqlEscape(Words(random, 1)),
                 SqlEscape(Words(random, 120))});
        }
        if (!db.Execute(statement)) {
            return false;
        }
    }
    return true;
}

bool FillMembers(CDbConnection& db, int rows) {
    std::mt19937 random(11);
    const int batch = 1000;
    for (int done = 0; done < rows; done += batch) {
        std::u16string statement =
            u"insert into ibf_members (name,email,joined,ip_address,posts,title) values ";
        for (int i = done; i < std::min(rows, done + batch); ++i) {
            if (i != done) {
                statement += u",";
            }
            // The row number goes into both name and address, so neither repeats although the
            // random word often does. Joining times are 60 seconds apart.
            statement += SqlFormat(
                u"('%s%d','fan%d@mail.example.com',%d,'10.0.%d.%d',%d,'%s')",
                {SqlEscape(Words(random, 1)), std::int64_t{i}, std::int64_t{i},
                 std::int64_t{1700000000 + i * 60}, std::int64_t{i % 250}, std::int64_t{i % 200},
                 std::int64_t{i % 997}, SqlEscape(Words(random, 2))});
        }
        if (!db.Execute(statement)) {
            return false;
        }
    }
    return true;
}

std::size_t RowDataBytes(CDbConnection& db, const std::u16string& statement) {
    // Each row's columns measured by the server: the sum of the lengths of every column.
    CDbResult result = db.Query(statement);
    std::size_t bytes = 0;
    CRecord row;
    while (result.FillNext(row)) {
        for (const auto& [name, value] : row.Columns()) {
            // Text is held as UTF-16, so it is converted to UTF-8 before counting: 新 adds 3 bytes.
            // Column names are not counted.
            bytes += ToUtf8(value).size();
        }
    }
    return bytes;
}

std::size_t ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtoull(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

void ResetPeakResident() {
    // Writing 5 makes the kernel set VmHWM back to the current resident size, so a later
    // PeakResidentKiB tells of the time since this call.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double InChildProcess(const std::function<double()>& measure) {
    int channel[2];
    if (pipe(channel) != 0) {
        return -1;
    }
    // What is still buffered would be written by both processes (output to a file or a pipe is
    // buffered whole, not by line).
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const double seconds = measure();
        std::fflush(stdout);
        const ssize_t written = write(channel[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    close(channel[1]);
    double seconds = -1;
    if (child < 0 || read(channel[0], &seconds, sizeof seconds) != sizeof seconds) {
        seconds = -1;
    }
    close(channel[0]);
    if (child > 0) {
        waitpid(child, nullptr, 0);
    }
    return seconds;
}
