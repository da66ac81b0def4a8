#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "admins/admin_records.h"
#include "data/settings.h"
#include "data/url_path.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_list_box.h"
#include "photos_gui_test.h"
#include "shell/operator.h"
#include "site/picture_preparer.h"
#include "site/ssh_host_config.h"
#include "site/upload_test_support.h"
#include "support/ssh_server.h"

namespace {

const QColor kGrey(128, 128, 128);
const QColor kRed(255, 0, 0);

bool Near(const QColor& actual, const QColor& expected) {
    const int tolerance = 40;  // JPEG, and the smooth scaling's edge
    return std::abs(actual.red() - expected.red()) < tolerance &&
           std::abs(actual.green() - expected.green()) < tolerance &&
           std::abs(actual.blue() - expected.blue()) < tolerance;
}

// The pixels of a file as they are stored, the EXIF orientation not applied.
QImage StoredPixels(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(false);
    return reader.read();
}

// Every tag exiftool finds in the file, by "group:name" (exiftool -G1 -n).
QJsonObject Tags(const std::filesystem::path& file) {
    QProcess exiftool;
    exiftool.start("exiftool", {"-j", "-G1", "-n", "-a", QString::fromStdString(file.string())});
    EXPECT_TRUE(exiftool.waitForFinished(30000));
    return QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
}

// The private tags exiftool still finds: GPS, serial numbers, owner names.
QStringList PrivateTags(const QJsonObject& tags) {
    QStringList found;
    for (const QString& key : tags.keys()) {
        if (key.contains("GPS") || key.contains("Serial") || key.contains("Owner")) {
            found.append(key);
        }
    }
    return found;
}

// The album editor sending pictures to a private OpenSSH daemon (SFTP), whose folder the tests'
// web server serves as the site, with the deployment's cap on the longest side at 1600 pixels.
// The pictures are made here: a solid grey with a red block in the stored top-left corner, tagged
// by exiftool.
class PhotoPreparationTest : public PhotosGuiTest {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(Temporary());
        PhotosGuiTest::SetUp();
        ASSERT_TRUE(ssh_.Start()) << ssh_.Log();
        live_ = AddNode({.name = u"演唱会", .filepath = u"live"});
        album_ = AddNode({.pid = live_, .type = u"2", .name = u"首场", .filepath = u"2005"});
        std::filesystem::create_directories(Root() / "photo" / "images");
        server_.ServeFolder("/photo/images/", Root() / "photo" / "images");
        const std::filesystem::path config = folder_.Path() / "ssh_config";
        const std::filesystem::path known_hosts = folder_.Path() / "known_hosts";
        std::ofstream(known_hosts) << ssh_.KnownHostsLine() << "\n";
        std::ofstream(config) << "Host sitehost\n  HostName " << ssh_.Host() << "\n  Port "
                              << ssh_.Port() << "\n  User " << ssh_.User() << "\n  IdentityFile "
                              << ssh_.ClientKeyFile().string() << "\n  UserKnownHostsFile "
                              << known_hosts.string() << "\n";
        CSshHostConfig::SetConfigFile(config.string());
        CSettings settings;
        ASSERT_TRUE(
            settings.WriteText(CUploadPlace::kAddressSetting,
                               u"sftp://sitehost" + EncodeUrlPath(FromNarrow(Root().string()))));
        ASSERT_TRUE(settings.WriteDword(CPicturePreparer::kMaxSideSetting, 1600));
        CRecord operator_row;
        operator_row.SetString(u"name", u"tester");
        operator_row.SetString(u"power", IntToText(kRightPhotos));
        SetOperator(operator_row);
    }
    void TearDown() override {
        SetOperator(CRecord());
        CSshHostConfig::SetConfigFile({});
        CSettings settings;
        settings.WriteText(CUploadPlace::kAddressSetting, u"");
        settings.WriteDword(CPicturePreparer::kMaxSideSetting, 0);
        PhotosGuiTest::TearDown();
    }

    std::filesystem::path Root() const { return folder_.Path() / "sftp site"; }
    std::filesystem::path OnSite(const std::string& name) const {
        return Root() / "photo" / "images" / "live" / "2005" / name;
    }
    std::filesystem::path Temporary() const { return folder_.Path() / "tmp"; }

    // A JPEG of width × height, grey with a red block over the top-left tenth of each side, then
    // given the tags by exiftool.
    std::filesystem::path MakeJpeg(const std::string& name, int width, int height,
                                   const QStringList& tags) {
        const std::filesystem::path path = folder_.Path() / "local" / name;
        std::filesystem::create_directories(path.parent_path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(kGrey);
        for (int y = 0; y < height / 10; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line, line + width / 10, kRed.rgb());
        }
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "JPEG", 90));
        if (!tags.isEmpty()) {
            QProcess exiftool;
            exiftool.start("exiftool", QStringList{"-q", "-overwrite_original"} + tags +
                                           QStringList{QString::fromStdString(path.string())});
            EXPECT_TRUE(exiftool.waitForFinished(30000));
            EXPECT_EQ(exiftool.exitCode(), 0) << exiftool.readAllStandardError().toStdString();
        }
        return path;
    }

    static QStringList CameraTags() {
        return {"-Make=Canon", "-Model=EOS 5D Mark IV", "-DateTimeOriginal=2026:05:01 19:30:00",
                "-Copyright=Zavu Fan Club"};
    }
    static QStringList PrivateTagsToWrite() {
        return {"-GPSLatitude=39.9042",
                "-GPSLatitudeRef=N",
                "-GPSLongitude=116.4074",
                "-GPSLongitudeRef=E",
                "-ExifIFD:SerialNumber=083024001234",
                "-LensSerialNumber=0000c1d2e3",
                "-OwnerName=Li Lei",
                "-XMP-aux:SerialNumber=083024001234",
                "-XMP-exif:GPSLatitude=39.9042 N"};
    }

    std::unique_ptr<CPhotoAlbumDlg> OpenAlbum() {
        auto dialog = std::make_unique<CPhotoAlbumDlg>(album_, live_);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsLoadingPhotos(); }, 10000));
        return dialog;
    }

    TemporaryFolder folder_;
    TestSshServer ssh_;
    ScopedEnvironment no_agent_{"SSH_AUTH_SOCK", ""};
    std::optional<ScopedEnvironment> tmpdir_{std::in_place, "TMPDIR", Temporary().string()};
    int live_ = 0;
    int album_ = 0;
};

TEST_F(PhotoPreparationTest, PicturesGoUpUprightCappedAndWithoutPrivateTagsAndTheRestByteForByte) {
    QStringList big_tags = CameraTags() + PrivateTagsToWrite();
    big_tags.append("-Orientation#=6");
    const std::filesystem::path big = MakeJpeg("big.jpg", 6000, 4000, big_tags);
    const std::filesystem::path left = MakeJpeg("left.jpg", 300, 200, {"-Orientation#=8"});
    const std::filesystem::path located =
        MakeJpeg("located.jpg", 320, 240, CameraTags() + PrivateTagsToWrite());
    const std::filesystem::path png = folder_.Path() / "local" / "plain.png";
    WriteFile(png, FourBlockPicture().toStdString());
    const std::vector<std::filesystem::path> files = {big, left, located, png};
    std::vector<std::string> before;
    QStringList paths;
    for (const std::filesystem::path& file : files) {
        before.push_back(ReadFile(file));
        paths.append(QString::fromStdString(file.string()));
    }

    auto dialog = OpenAlbum();
    dialog->SetFileDialog([paths](QWidget*, const QStringList&) { return paths; });
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kAddId);
    // The thumbnail made from the local file is upright too: the red block at the top right.
    const CPhotoListBox& photos = *dialog->Photos();
    const QImage local_thumbnail = photos.Thumbnails().At(photos.ImageIndex(0));
    EXPECT_TRUE(Near(local_thumbnail.pixelColor(62, 1), kRed));
    EXPECT_TRUE(Near(local_thumbnail.pixelColor(1, 1), kGrey));
    ClickEnabled(dialog.get(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsUploadingPhotos(); }, 60000));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("\n").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // Each line says what was done.
    EXPECT_EQ(photos.Note(0), QStringLiteral("已上传（旋转，缩小 4000×6000→1067×1600，"
                                             "已去除位置信息，已去除相机序列号和机主姓名）"));
    EXPECT_EQ(photos.Note(1), QStringLiteral("已上传（旋转）"));
    EXPECT_EQ(photos.Note(2),
              QStringLiteral("已上传（已去除位置信息，已去除相机序列号和机主姓名）"));
    EXPECT_EQ(photos.Note(3), QStringLiteral("已上传"));

    // The big one: upright in its pixels (the stored top-left block now at the top right), its
    // long side at the cap, the camera's public tags kept and the private ones gone.
    const QImage upright = StoredPixels(OnSite("big.jpg"));
    ASSERT_EQ(upright.size(), QSize(1067, 1600));
    EXPECT_TRUE(Near(upright.pixelColor(1067 - 20, 20), kRed));
    EXPECT_TRUE(Near(upright.pixelColor(20, 20), kGrey));
    EXPECT_TRUE(Near(upright.pixelColor(20, 1600 - 20), kGrey));
    const QJsonObject big_tags_on_site = Tags(OnSite("big.jpg"));
    EXPECT_EQ(PrivateTags(big_tags_on_site), QStringList());
    EXPECT_EQ(big_tags_on_site["IFD0:Model"].toString(), "EOS 5D Mark IV");
    EXPECT_EQ(big_tags_on_site["IFD0:Make"].toString(), "Canon");
    EXPECT_EQ(big_tags_on_site["ExifIFD:DateTimeOriginal"].toString(), "2026:05:01 19:30:00");
    EXPECT_EQ(big_tags_on_site["IFD0:Copyright"].toString(), "Zavu Fan Club");
    EXPECT_EQ(big_tags_on_site["IFD0:Orientation"].toInt(1), 1);
    // Its thumbnail, fetched back from the site, is upright as well.
    const QImage site_thumbnail = photos.Thumbnails().At(photos.ImageIndex(0));
    EXPECT_TRUE(Near(site_thumbnail.pixelColor(62, 1), kRed));
    EXPECT_TRUE(Near(site_thumbnail.pixelColor(1, 1), kGrey));

    // Orientation 8: the stored top-left block is now at the bottom left; no scaling under the cap.
    const QImage left_upright = StoredPixels(OnSite("left.jpg"));
    ASSERT_EQ(left_upright.size(), QSize(200, 300));
    EXPECT_TRUE(Near(left_upright.pixelColor(5, 300 - 5), kRed));
    EXPECT_TRUE(Near(left_upright.pixelColor(5, 5), kGrey));
    EXPECT_EQ(Tags(OnSite("left.jpg"))["IFD0:Orientation"].toInt(1), 1);

    // Only metadata to remove: the tags go, the pixels are the very same (not encoded again).
    const QJsonObject located_tags = Tags(OnSite("located.jpg"));
    EXPECT_EQ(PrivateTags(located_tags), QStringList());
    EXPECT_EQ(located_tags["IFD0:Model"].toString(), "EOS 5D Mark IV");
    EXPECT_EQ(located_tags["ExifIFD:DateTimeOriginal"].toString(), "2026:05:01 19:30:00");
    EXPECT_EQ(StoredPixels(OnSite("located.jpg")), StoredPixels(located));

    // Nothing to do: byte for byte.
    EXPECT_EQ(ReadFile(OnSite("plain.png")), before[3]);
    // The operator's files are as they were, and the copies are gone.
    for (std::size_t index = 0; index < files.size(); ++index) {
        EXPECT_EQ(ReadFile(files[index]), before[index]) << files[index];
    }
    EXPECT_TRUE(PrivateTags(Tags(big)).contains("GPS:GPSLatitude"));
    dialog.reset();
    for (const auto& entry : std::filesystem::directory_iterator(Temporary())) {
        EXPECT_EQ(entry.path().filename().string().find("venlora-pictures"), std::string::npos)
            << entry.path();
    }
}

// Without PhotoMaxSide no picture is scaled; the rest of the preparation still runs.
TEST_F(PhotoPreparationTest, WithoutACapPicturesKeepTheirSize) {
    CSettings().WriteDword(CPicturePreparer::kMaxSideSetting, 0);
    const std::filesystem::path wide = MakeJpeg("wide.jpg", 2400, 1600, {});
    const std::filesystem::path turned = MakeJpeg("turned.jpg", 2400, 1600, {"-Orientation#=6"});
    auto dialog = OpenAlbum();
    dialog->SetFileDialog([&](QWidget*, const QStringList&) {
        return QStringList{QString::fromStdString(wide.string()),
                           QString::fromStdString(turned.string())};
    });
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kAddId);
    ClickEnabled(dialog.get(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsUploadingPhotos(); }, 60000));
    EXPECT_EQ(ReadFile(OnSite("wide.jpg")), ReadFile(wide));
    EXPECT_EQ(StoredPixels(OnSite("turned.jpg")).size(), QSize(1600, 2400));
    EXPECT_EQ(dialog->Photos()->Note(1), QStringLiteral("已上传（旋转）"));
}

// 停止上传 at once after the save, while the first picture is prepared (or begins to go up):
// nothing reaches the site, and no copy is left behind.
TEST_F(PhotoPreparationTest, StopRightAfterTheSaveSendsNothingAndLeavesNoCopy) {
    const std::filesystem::path big = MakeJpeg("big.jpg", 6000, 4000, {"-Orientation#=6"});
    const std::filesystem::path second = MakeJpeg("second.jpg", 6000, 4000, {"-Orientation#=8"});
    auto dialog = OpenAlbum();
    dialog->SetFileDialog([&](QWidget*, const QStringList&) {
        return QStringList{QString::fromStdString(big.string()),
                           QString::fromStdString(second.string())};
    });
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kAddId);
    ClickEnabled(dialog.get(), 1);
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kStopId);
    EXPECT_FALSE(dialog->IsUploadingPhotos());
    EXPECT_EQ(dialog->Photos()->Note(0), QStringLiteral("未上传（上传已停止）"));
    EXPECT_EQ(dialog->Photos()->Note(1), QStringLiteral("未上传（上传已停止）"));
    auto copies = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(Temporary())) {
            if (entry.path().filename().string().find("venlora-pictures") != std::string::npos) {
                for (const std::string& file : FilesBelow(entry.path())) {
                    found.push_back(file);
                }
            }
        }
        return found;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return copies().empty(); }, 10000));
    EXPECT_TRUE(FilesBelow(Root()).empty()) << FilesBelow(Root()).front();
}

// exiv2 cannot write GIF: a GIF whose XMP holds a GPS position cannot be cleaned, and is not sent.
TEST_F(PhotoPreparationTest, APictureWhosePositionCannotBeRemovedIsNotSent) {
    static const unsigned char kTinyGif[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  2,    0,    2,    0,    0x81, 0,    0, 0xFF,
        0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0, 0,
        0,    0,    2,    0,    2,    0,    0,    2,    3,    0x44, 0x34, 0x05, 0, 0x3B};
    const std::filesystem::path gif = folder_.Path() / "local" / "located.gif";
    WriteFile(gif, std::string(reinterpret_cast<const char*>(kTinyGif), sizeof(kTinyGif)));
    QProcess exiftool;
    exiftool.start("exiftool", {"-q", "-overwrite_original", "-XMP-exif:GPSLatitude=39.9042 N",
                                QString::fromStdString(gif.string())});
    ASSERT_TRUE(exiftool.waitForFinished(30000));
    ASSERT_TRUE(PrivateTags(Tags(gif)).contains("XMP-exif:GPSLatitude"));
    const std::string before = ReadFile(gif);

    auto dialog = OpenAlbum();
    dialog->SetFileDialog([&](QWidget*, const QStringList&) {
        return QStringList{QString::fromStdString(gif.string())};
    });
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kAddId);
    ClickEnabled(dialog.get(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsUploadingPhotos(); }, 60000));
    EXPECT_EQ(
        dialog->Photos()->Note(0),
        QStringLiteral("上传失败：无法处理这张图片（不能把它转正、缩小或去除其中的位置信息）"));
    EXPECT_FALSE(std::filesystem::exists(OnSite("located.gif")));
    EXPECT_TRUE(FilesBelow(OnSite("").parent_path()).empty());
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("有 1 张照片没有上传")));
    EXPECT_EQ(ReadFile(gif), before);
}

}  // namespace
