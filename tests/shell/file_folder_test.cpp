#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/file_folder.h"
#include "shell/modal_runner.h"
#include "shell/report_list.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

namespace {

// A user of his own: settings, home and documents folder in a temporary folder, and a working
// folder elsewhere, which no chooser may start in.
class FileFolderTest : public ::testing::Test, protected WidgetTestHelpers {
  protected:
    void SetUp() override {
        Keep("VENLORA_CONFIG_DIR", (home_.Path() / "config").string());
        Keep("XDG_CONFIG_HOME", (home_.Path() / "xdg").string());
        Keep("HOME", home_.Path().string());
        std::filesystem::create_directories(home_.Path() / "Documents");
        std::filesystem::create_directories(home_.Path() / "exports");
        working_ = std::filesystem::current_path();
        std::filesystem::current_path(elsewhere_.Path());
        BeginScripts();
        list_.SetColumns({{QStringLiteral("名称"), 80}});
        list_.Lines().AppendRow({QStringLiteral("一行")}, 1);
    }
    void TearDown() override {
        EndScripts();
        std::filesystem::current_path(working_);
        for (const auto& [name, value] : kept_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

    void Keep(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }

    QString Folder(const char* name) const {
        return QDir::cleanPath(QString::fromStdString((home_.Path() / name).string()));
    }

    // Exports the list, answering the file chooser with a file in the given folder; returns the
    // folder the chooser started in.
    QString ExportInto(const QString& folder) {
        QString started;
        CModalRunner::Then([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            started = QDir::cleanPath(files.directory().absolutePath());
            files.selectFile(folder + QStringLiteral("/list.csv"));
            dialog.accept();
        });
        list_.ExportShownLines();
        return started;
    }

    TemporaryFolder home_;
    TemporaryFolder elsewhere_;
    std::filesystem::path working_;
    std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
    CReportList list_;
};

TEST_F(FileFolderTest, ChoosersStartInTheLastFolderUsedElseTheDocumentsFolder) {
    EXPECT_EQ(ExportInto(Folder("exports")), Folder("Documents"));
    EXPECT_TRUE(QFileInfo::exists(Folder("exports") + QStringLiteral("/list.csv")));
    // The next chooser, this run or the next, starts where the last file was chosen.
    EXPECT_EQ(ExportInto(Folder("Documents")), Folder("exports"));
    EXPECT_EQ(QDir::cleanPath(CFileFolder::Start()), Folder("Documents"));

    // A remembered folder that is gone falls back to the documents folder, and without one to
    // the home folder; never to the working folder.
    CFileFolder::Remember(Folder("exports") + QStringLiteral("/x.csv"));
    std::filesystem::remove_all(home_.Path() / "exports");
    EXPECT_EQ(QDir::cleanPath(CFileFolder::Start()), Folder("Documents"));
    std::filesystem::remove_all(home_.Path() / "Documents");
    EXPECT_EQ(QDir::cleanPath(CFileFolder::Start()), QDir::cleanPath(QDir::homePath()));
}

}  // namespace
