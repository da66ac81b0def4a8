// The console as the operator meets it: started as a program of its own (this test program run
// again as a child, which runs the console's start-up and is driven from inside by a small script
// of steps), typed into, killed without warning and started again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/login_dlg.h"
#include "articles/news_dlg.h"
#include "articles/news_view.h"
#include "data/db_connection.h"
#include "data/db_result.h"
#include "data/edit_draft.h"
#include "data/edit_presence.h"
#include "data/record.h"
#include "data/settings.h"
#include "data/utf.h"
#include "shell/conflict_dlg.h"
#include "shell/control_id.h"
#include "shell/draft_list_dlg.h"
#include "shell/main_frame.h"
#include "shell/qt_text.h"
#include "shell/report_list.h"
#include "shell/text_binding.h"
#include "support/test_database.h"

namespace {

constexpr const char* kChildFlag = "--console-child";
constexpr const char* kAdminPassword = "Kennwort-7Qz!";
constexpr const char16_t* kSecondAdmin = u"小雨";
constexpr const char* kSecondPassword = "Otro-Clave-9x";

// What the operator types: plain keys, then text from an input method (as Chinese and emoji are
// typed), one piece of it with a CR LF in it as a paste would bring.
const QString kKeys = QStringLiteral("Zavu live ");
const QString kFirstCommit = QStringLiteral("台北演唱会");
const QString kSecondCommit =
    QString::fromUtf8("\xF0\x9F\x8E\xA4\xC2\xA0第二行\r\n末行 \xE2\x9C\xA8");
// As the news item stores it: the editor's line ends are CR LF.
const std::u16string kStored = ToU16(kKeys + kFirstCommit + QStringLiteral("\r\n") + kSecondCommit);

// ---- the child: the console itself, and the steps that drive it --------------------------------

struct ChildRun {
    std::string scenario;
    std::string user;
    std::string password;
    std::FILE* report = nullptr;
};

ChildRun& Child() {
    static ChildRun run;
    return run;
}

void Report(const std::string& line) {
    std::fprintf(Child().report, "%s\n", line.c_str());
    std::fflush(Child().report);
}

std::string Hex(const std::u16string& text) {
    std::string hex;
    char byte[3];
    for (const unsigned char c : ToUtf8(text)) {
        std::snprintf(byte, sizeof byte, "%02x", c);
        hex += byte;
    }
    return hex;
}

template <typename Widget>
Widget* Modal() {
    return qobject_cast<Widget*>(QApplication::activeModalWidget());
}

CMainFrame* Frame() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* frame = qobject_cast<CMainFrame*>(widget);
            frame != nullptr && frame->isVisible()) {
            return frame;
        }
    }
    return nullptr;
}

// Clicks later, from the event loop: a click that opens a modal dialog returns only when it
// closes, and the steps go on meanwhile.
void ClickLater(QWidget* form, int id) {
    QPointer<QWidget> target(FindControl(form, id));
    QTimer::singleShot(0, [target] {
        if (auto* button = qobject_cast<QAbstractButton*>(target.data())) {
            button->click();
        }
    });
}

void Commit(QWidget* edit, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(edit, &event);
}

// One step of a scenario: true when done (the next one follows), false to be tried again.
using Step = std::function<bool()>;

bool LogIn() {
    auto* login = Modal<CLoginDlg>();
    if (login == nullptr) {
        return false;
    }
    const TestServer& server = TestServer::Get();
    FindControl<QLineEdit>(login, CLoginDlg::kUserId)
        ->setText(QString::fromStdString(Child().user));
    FindControl<QLineEdit>(login, CLoginDlg::kPasswordId)
        ->setText(QString::fromStdString(Child().password));
    FindControl<QComboBox>(login, CLoginDlg::kServerId)->setEditText(ToQString(server.host));
    FindControl<QLineEdit>(login, CLoginDlg::kPortId)->setText(QString::number(server.port));
    QPointer<CLoginDlg> target(login);
    QTimer::singleShot(0, [target] {
        if (target) {
            target->accept();
        }
    });
    return true;
}

bool OpenNewsView() {
    CMainFrame* frame = Frame();
    if (frame == nullptr || QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    QTimer::singleShot(0, [frame] { frame->ExecuteCommand(CNewsView::kCommand); });
    return true;
}

bool EditFirstNews() {
    CMainFrame* frame = Frame();
    CNewsView* view = frame != nullptr ? frame->findChild<CNewsView*>() : nullptr;
    if (view == nullptr || view->List()->Lines().rowCount() == 0) {
        return false;
    }
    view->List()->SelectRow(0);
    ClickLater(view, 1006);
    return true;
}

bool TypeIntoContent() {
    auto* editor = Modal<CNewsDlg>();
    if (editor == nullptr) {
        return false;
    }
    auto* content = FindControl<QPlainTextEdit>(editor, CNewsDlg::kContentId);
    content->setFocus();
    QTest::keyClick(content, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(content, kKeys);
    Commit(content, kFirstCommit);
    QTest::keyClick(content, Qt::Key_Return);
    Commit(content, kSecondCommit);
    Report("typed " + Hex(CTextBinding::StoredText(*content)));
    return true;
}

// The draft is on disk: the parent may kill the console now.
bool DraftWritten() {
    auto* editor = Modal<CNewsDlg>();
    if (editor == nullptr || editor->DraftFile().empty()) {
        return false;
    }
    std::ifstream in(editor->DraftFile(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::optional<CEditDraft> draft = CEditDraft::Parse(text.str());
    if (!draft || draft->changed.count(u"content") == 0 ||
        draft->changed.at(u"content") != kStored) {
        return false;
    }
    Report("draft " + editor->DraftFile().string());
    return true;
}

bool Wait() {
    return false;
}

bool OfferedDraft() {
    auto* list = Modal<CDraftListDlg>();
    if (list == nullptr) {
        return false;
    }
    auto* lines = FindControl<QTreeWidget>(list, CDraftListDlg::kListId);
    Report("offered " + std::to_string(lines->topLevelItemCount()) + " " +
           lines->topLevelItem(0)->text(0).toStdString());
    ClickLater(list, CDraftListDlg::kRestoreId);
    return true;
}

bool RestoredAndSaved() {
    auto* editor = Modal<CNewsDlg>();
    if (editor == nullptr) {
        return false;
    }
    const std::u16string shown =
        CTextBinding::StoredText(*FindControl<QPlainTextEdit>(editor, CNewsDlg::kContentId));
    Report(std::string(shown == kStored ? "restored same " : "restored differs ") + Hex(shown));
    Report(std::string("changes ") + (editor->HasChanges() ? "yes" : "no"));
    ClickLater(editor, 1);
    return true;
}

bool ConflictAsked() {
    auto* conflict = Modal<CConflictDlg>();
    if (conflict == nullptr) {
        return false;
    }
    Report("conflict");
    ClickLater(conflict, CConflictDlg::kKeepMineId);
    return true;
}

bool BackAtTheFrame() {
    CMainFrame* frame = Frame();
    if (frame == nullptr || QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    Report("closed");
    QTimer::singleShot(0, frame, &QWidget::close);
    return true;
}

// Tells each change of who else is editing; ends when someone was seen and has gone.
bool WatchPresence() {
    static QString last;
    static bool seen = false;
    auto* editor = Modal<CNewsDlg>();
    if (editor == nullptr) {
        return false;
    }
    const QString text = editor->OthersEditing();
    if (text != last) {
        last = text;
        Report("presence " + text.toStdString());
        seen = seen || !text.isEmpty();
    }
    if (seen && text.isEmpty()) {
        // Untouched: it closes without a question.
        ClickLater(editor, 2);
        return true;
    }
    return false;
}

std::vector<Step> Scenario(const std::string& name) {
    if (name == "type") {
        return {LogIn, OpenNewsView, EditFirstNews, TypeIntoContent, DraftWritten, Wait};
    }
    if (name == "restore") {
        return {LogIn, OfferedDraft, RestoredAndSaved, ConflictAsked, BackAtTheFrame};
    }
    if (name == "hold") {
        return {LogIn, OpenNewsView, EditFirstNews,
                [] {
                    if (Modal<CNewsDlg>() == nullptr) {
                        return false;
                    }
                    Report("editing");
                    return true;
                },
                Wait};
    }
    if (name == "watch") {
        return {LogIn, OpenNewsView, EditFirstNews, WatchPresence, BackAtTheFrame};
    }
    return {};
}

// Runs the scenario's steps from the console's own event loop, one turn every 50 ms.
void StartDriver() {
    if (Child().scenario.empty()) {
        return;
    }
    auto steps = std::make_shared<std::vector<Step>>(Scenario(Child().scenario));
    auto next = std::make_shared<std::size_t>(0);
    auto busy = std::make_shared<bool>(false);
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [steps, next, busy] {
        if (*busy || *next >= steps->size()) {
            return;
        }
        *busy = true;
        if ((*steps)[*next]()) {
            Report("step " + std::to_string(*next));
            ++*next;
        }
        *busy = false;
    });
    timer->start(50);
}
Q_COREAPP_STARTUP_FUNCTION(StartDriver)

int RunChild(int argc, char** argv) {
    // <program> --console-child <scenario> <report file> <user> <password>
    if (argc != 6) {
        return 99;
    }
    Child().scenario = argv[2];
    Child().report = std::fopen(argv[3], "a");
    Child().user = argv[4];
    Child().password = argv[5];
    if (Child().report == nullptr) {
        return 98;
    }
    int console_argc = 1;
    return RunApplication(console_argc, argv);
}

// ---- the parent: the test cases ----------------------------------------------------------------

// A console started as a child process, its report lines read as they come.
class Console {
  public:
    Console(const std::string& scenario, const std::filesystem::path& report,
            const std::string& user, const std::string& password)
        : report_(report) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<std::string> args = {"/proc/self/exe", kChildFlag, scenario,
                                             report.string(),  user,       password};
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            ::execv("/proc/self/exe", argv.data());
            ::_exit(127);
        }
        pid_ = pid;
    }
    ~Console() { Kill(); }

    // Waits for a report line that begins with the text; the whole line, or nothing.
    std::optional<std::string> WaitFor(const std::string& start, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& line : Lines()) {
                if (line.rfind(start, 0) == 0) {
                    return line;
                }
            }
            if (Ended()) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }
    std::vector<std::string> Lines() const {
        std::ifstream in(report_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    std::string AllLines() const {
        std::string all;
        for (const std::string& line : Lines()) {
            all += line + "\n";
        }
        return all;
    }
    void Kill() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            ended_ = true;
        }
    }
    // The exit code once it ended by itself within the time; nothing otherwise.
    std::optional<int> Exit(int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (Ended()) {
                return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::nullopt;
    }

  private:
    bool Ended() {
        if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
        }
        return ended_;
    }

    std::filesystem::path report_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
};

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    return files;
}

class ConsoleDraftsTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db_ = TestDatabase::Connect();
        ASSERT_TRUE(db_->IsConnected());
        ASSERT_TRUE(db_->Execute(u"insert into users (name,password,power,email) values ('zavu','" +
                                 FromUtf8(kAdminPassword) + u"',8,'z@example.com'),('" +
                                 std::u16string(kSecondAdmin) + u"','" + FromUtf8(kSecondPassword) +
                                 u"',8,'x@example.com')"));
        // A news item of today, as the site wrote it: bare LF line ends.
        ASSERT_TRUE(db_->Execute(
            u"insert into news (title,newsdate,newskey,content,poster,name,email,posttime,"
            u"publish) values ('演唱会消息',DATE_FORMAT(NOW(),'%Y-%m-%d'),'演唱会',"
            u"'旧的内容\n第二行',1,'zavu','z@example.com',NOW(),'N')"));
        news_id_ = db_->InsertId();
        ASSERT_NE(news_id_, 0);
        state_ = std::make_unique<TemporaryFolder>();
        state_env_ =
            std::make_unique<ScopedEnvironment>("VENLORA_STATE_DIR", state_->Path().string());
        // The login remembers nothing between the runs but what a user's own settings would.
        std::filesystem::remove(CSettings().UserFile());
    }
    void TearDown() override {
        state_env_.reset();
        state_.reset();
        DatabaseTest::TearDown();
    }

    std::filesystem::path Report(const char* name) const { return state_->Path() / name; }
    std::filesystem::path Drafts() const { return state_->Path() / "drafts"; }

    std::u16string StoredContent() {
        CDbResult result = db_->Query(u"select content from news where id=" + IntToText(news_id_));
        CRecord row;
        EXPECT_TRUE(result && result.FillNext(row));
        return row.GetString(u"content");
    }

    std::unique_ptr<CDbConnection> db_;
    std::int64_t news_id_ = 0;
    std::unique_ptr<TemporaryFolder> state_;
    std::unique_ptr<ScopedEnvironment> state_env_;
};

TEST_F(ConsoleDraftsTest, TextTypedBeforeAKillIsOfferedRestoredAndSavedThroughTheConflictCheck) {
    {
        Console console("type", Report("first"), "zavu", kAdminPassword);
        const std::optional<std::string> typed = console.WaitFor("typed ", 60);
        ASSERT_TRUE(typed) << console.AllLines();
        EXPECT_EQ(*typed, "typed " + Hex(kStored));
        ASSERT_TRUE(console.WaitFor("draft ", 30)) << console.AllLines();
        // Gone without a word: no save, no clean-up.
        console.Kill();
    }
    const std::vector<std::filesystem::path> files = FilesUnder(Drafts());
    ASSERT_EQ(files.size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(files[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(files[0].parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(Drafts().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const std::string text = TestDatabase::ReadFile(files[0]);
    const std::optional<CEditDraft> draft = CEditDraft::Parse(text);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->changed.at(u"content"), kStored);
    // The row as it was read, against which the save is checked.
    EXPECT_EQ(draft->as_read.at(u"content"), u"旧的内容\n第二行");
    EXPECT_EQ(draft->key, news_id_);
    // Neither the administrator's password (the users row, the login field) nor the database's.
    EXPECT_EQ(text.find(kAdminPassword), std::string::npos);
    EXPECT_EQ(text.find(ToUtf8(TestServer::Get().password)), std::string::npos);

    // Meanwhile another administrator stores the same field.
    ASSERT_TRUE(db_->Execute(u"update news set content='另一位管理员的修改' where id=" +
                             IntToText(news_id_)));

    Console console("restore", Report("second"), "zavu", kAdminPassword);
    const std::optional<std::string> offered = console.WaitFor("offered ", 60);
    ASSERT_TRUE(offered) << console.AllLines();
    EXPECT_EQ(*offered, "offered 1 新闻信息：演唱会消息");
    const std::optional<std::string> restored = console.WaitFor("restored ", 30);
    ASSERT_TRUE(restored) << console.AllLines();
    EXPECT_EQ(*restored, "restored same " + Hex(kStored));
    EXPECT_TRUE(console.WaitFor("changes yes", 5));
    // Nothing was written before 保存.
    ASSERT_TRUE(console.WaitFor("conflict", 30)) << console.AllLines();
    ASSERT_TRUE(console.WaitFor("closed", 30)) << console.AllLines();
    EXPECT_EQ(console.Exit(30), 0) << console.AllLines();
    EXPECT_EQ(StoredContent(), kStored);
    EXPECT_TRUE(FilesUnder(Drafts()).empty());
}

TEST_F(ConsoleDraftsTest, AnotherAdministratorSeesWhoEditsUntilThatConsoleIsKilled) {
    CSettings(TestDatabase::ConfigDirectory()).WriteDword("SharedHistory", 1);
    Console first("hold", Report("first"), "zavu", kAdminPassword);
    ASSERT_TRUE(first.WaitFor("editing", 60)) << first.AllLines();
    const QDateTime opened = QDateTime::currentDateTime();
    Console second("watch", Report("second"), ToUtf8(kSecondAdmin), kSecondPassword);
    const std::optional<std::string> seen = second.WaitFor("presence zavu", 60);
    ASSERT_TRUE(seen) << second.AllLines();
    // The time it was opened, in the computer's zone (the server keeps UTC).
    const QString text = QString::fromStdString(seen->substr(std::strlen("presence ")));
    const QStringList times = {opened.addSecs(-60).toString("HH:mm"), opened.toString("HH:mm"),
                               opened.addSecs(60).toString("HH:mm")};
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("^zavu 正在编辑（自 (\\d\\d:\\d\\d)）$")).match(text);
    ASSERT_TRUE(shown.hasMatch()) << seen->c_str();
    EXPECT_TRUE(times.contains(shown.captured(1))) << seen->c_str();

    first.Kill();
    const auto killed = std::chrono::steady_clock::now();
    // Its line is no longer renewed: it drops out after the expiry and the next renewal.
    const int allowed = CEditPresence::kExpirySeconds + 2 * CEditPresence::kRenewSeconds + 10;
    ASSERT_TRUE(second.WaitFor("closed", allowed)) << second.AllLines();
    const auto waited = std::chrono::steady_clock::now() - killed;
    EXPECT_GE(waited, std::chrono::seconds(CEditPresence::kExpirySeconds - 2));
    const std::vector<std::string> lines = second.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "presence "), lines.end());
    EXPECT_EQ(second.Exit(30), 0) << second.AllLines();
    // The second console's own line went when its editor closed.
    CDbResult result = db_->Query(u"select count(*) as n from venlora_editing");
    CRecord row;
    ASSERT_TRUE(result && result.FillNext(row));
    EXPECT_EQ(row.GetInt(u"n"), 1);  // the killed console's, expired, until the day is out
    CSettings(TestDatabase::ConfigDirectory()).WriteDword("SharedHistory", 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kChildFlag) == 0) {
        return RunChild(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
