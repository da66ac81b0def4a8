#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QString>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "site/picture_preparer.h"
#include "support/test_database.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PicturePreparerTest : public ::testing::Test {
  protected:
    // A small JPEG, given the tags by exiftool.
    std::filesystem::path Jpeg(const std::string& name, const QStringList& tags) {
        const std::filesystem::path path = folder_.Path() / name;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "JPEG"));
        QProcess exiftool;
        exiftool.start("exiftool", QStringList{"-q", "-overwrite_original"} + tags +
                                       QStringList{QString::fromStdString(path.string())});
        EXPECT_TRUE(exiftool.waitForFinished(30000));
        return path;
    }

    TemporaryFolder folder_;
    TemporaryFolder temporary_;
    ScopedEnvironment tmpdir_{"TMPDIR", temporary_.Path().string()};
    std::atomic<bool> cancelled_{false};
};

// The copy that goes up lies in a folder only its owner may enter, which goes with the preparer.
TEST_F(PicturePreparerTest, CopiesLieInAnOwnerOnlyFolderRemovedAfterwards) {
    const std::filesystem::path located =
        Jpeg("located.jpg", {"-GPSLatitude=39.9", "-GPSLatitudeRef=N"});
    const std::string before = ReadBytes(located);
    std::filesystem::path copy;
    {
        CPicturePreparer preparer(0);
        const CUploadBatch::Prepared prepared = preparer.Prepare(located, cancelled_);
        ASSERT_FALSE(prepared.failed);
        copy = prepared.file;
        ASSERT_NE(copy, located);
        EXPECT_TRUE(prepared.changes.location_removed);
        EXPECT_EQ(copy.parent_path().parent_path(), temporary_.Path());
        struct stat status {};
        ASSERT_EQ(stat(copy.parent_path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        EXPECT_TRUE(std::filesystem::exists(copy));
    }
    EXPECT_FALSE(std::filesystem::exists(copy.parent_path()));
    EXPECT_EQ(ReadBytes(located), before);
}

// Nothing to do, or nothing that can be read: the local file itself goes up, and no folder is
// made for it.
TEST_F(PicturePreparerTest, APictureNoRuleAppliesToIsSentItself) {
    CPicturePreparer preparer(1600);
    for (const std::filesystem::path& file :
         {Jpeg("plain.jpg", {"-Model=EOS 5D Mark IV", "-Orientation#=1"}),
          folder_.Path() / "missing.jpg"}) {
        SCOPED_TRACE(file.string());
        const CUploadBatch::Prepared prepared = preparer.Prepare(file, cancelled_);
        EXPECT_EQ(prepared.file, file);
        EXPECT_FALSE(prepared.failed);
        EXPECT_FALSE(prepared.changes.Any());
    }
    const std::filesystem::path garbage = folder_.Path() / "garbage.jpg";
    std::ofstream(garbage) << "not a picture";
    EXPECT_EQ(preparer.Prepare(garbage, cancelled_).file, garbage);
    EXPECT_TRUE(std::filesystem::is_empty(temporary_.Path()));
}

}  // namespace
