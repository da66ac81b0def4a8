#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "http_test_server.h"
#include "site/download_cache.h"
#include "site/image_file.h"
#include "site_test_support.h"
#include "support/test_database.h"

namespace {

std::u16string PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string()).toStdU16String();
}

void WriteFile(const std::filesystem::path& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path.string()));
    // A failed ASSERT leaves only this helper, not the test that called it. It also requires a
    // function returning void, which is why no success value is returned.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty array writes 0 bytes and passes, leaving the empty file that one of the failure
    // cases needs.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A 2 × 2 GIF (Qt reads GIF but cannot write it): red, green / blue, white.
QByteArray TinyGif() {
    static const unsigned char bytes[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  2,    0,    2,    0,    0x81, 0,    0,
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // palette
        0x2C, 0,    0,    0,    0,    2,    0,    2,    0,    0,                 // image
        2,    3,    0x44, 0x34, 0x05, 0,                                         // LZW data
        0x3B};
    // The length is passed explicitly because the data contains zero bytes, at the first of which
    // a plain C string would end.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof(bytes));
}

// A 16 × 16 picture of four 8 × 8 blocks (red, green / blue, white) in the given format; blocks
// rather than single pixels, so that JPEG's colour subsampling keeps them recognisable.
QByteArray Picture(const char* format) {
    QImage image(16, 16, QImage::Format_RGB32);
    // The white fill supplies the lower right block, so the loops paint only the other three. At x
    // = 3, y = 5 they set red at (3, 5), green at (11, 5) and blue at (3, 13).
    image.fill(QColor(255, 255, 255));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            image.setPixelColor(x, y, QColor(255, 0, 0));
            image.setPixelColor(x + 8, y, QColor(0, 255, 0));
            image.setPixelColor(x, y + 8, QColor(0, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Quality 100 keeps the loss in JPEG small enough for the tolerance in Near.
    image.save(&buffer, format, 100);
    return bytes;
}

bool Near(const QColor& actual, const QColor& expected) {
    // JPEG is lossy.
    const int tolerance = 24;
    // The limit is exclusive and applies to each channel by itself: 232 passes for an expected
    // 255, 231 does not. Alpha is not compared.
    return std::abs(actual.red() - expected.red()) < tolerance &&
           std::abs(actual.green() - expected.green()) < tolerance &&
           std::abs(actual.blue() - expected.blue()) < tolerance;
}

class ImageFileTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
};

// Qt can load image formats through plugins, so support depends on the installation. This test
// names a missing format directly, where the decoding test would only show a failed load.
TEST_F(ImageFileTest, TheFormatsOfferedForPhotosAreInstalled) {
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const char* format : {"bmp", "jpeg", "gif", "png"}) {
        EXPECT_TRUE(formats.contains(QByteArray(format))) << format;
    }
}

TEST_F(ImageFileTest, DecodesEachOfferedFormatToABitmapOfTheSameSize) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
        QPoint red;
        QPoint green;
        QPoint blue;
    };
    // Points well inside the 8 × 8 blocks, away from the edges where JPEG mixes neighbouring
    // colours. The 2 × 2 GIF needs its own points.
    const QPoint red(4, 4), green(12, 4), blue(4, 12);
    const Case cases[] = {
        {"photo.bmp", Picture("BMP"), QSize(16, 16), red, green, blue},
        {"photo.jpg", Picture("JPEG"), QSize(16, 16), red, green, blue},
        {"photo.png", Picture("PNG"), QSize(16, 16), red, green, blue},
        {"logo.gif", TinyGif(), QSize(2, 2), QPoint(0, 0), QPoint(1, 0), QPoint(0, 1)},
        // The content decides, not the name.
        {"really-a-png.jpg", Picture("PNG"), QSize(16, 16), red, green, blue},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = folder_.Path() / c.name;
        WriteFile(path, c.bytes);
        QImage bitmap;
        ASSERT_TRUE(LoadImageFile(PathText(path), bitmap)) << c.name;
        EXPECT_EQ(bitmap.size(), c.size) << c.name;
        // The result has one pixel format whatever the file holds; the source pictures were drawn
        // as RGB32.
        EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32) << c.name;
        EXPECT_TRUE(Near(bitmap.pixelColor(c.red), QColor(255, 0, 0))) << c.name;
        EXPECT_TRUE(Near(bitmap.pixelColor(c.green), QColor(0, 255, 0))) << c.name;
        EXPECT_TRUE(Near(bitmap.pixelColor(c.blue), QColor(0, 0, 255))) << c.name;
    }
}

// For a thumbnail a large picture is decoded smaller, still covering the thumbnail's size with
// its proportions kept; a small one comes at its own size.
TEST_F(ImageFileTest, APictureLargerThanAThumbnailIsDecodedSmaller) {
    QImage large(640, 480, QImage::Format_RGB32);
    large.fill(QColor(255, 255, 255));
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            large.setPixelColor(x, y, QColor(255, 0, 0));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    large.save(&buffer, "JPEG", 95);
    const std::filesystem::path path = folder_.Path() / "large.jpg";
    WriteFile(path, bytes);
    QImage bitmap;
    ASSERT_TRUE(LoadImageFile(PathText(path), bitmap, QSize(64, 48)));
    EXPECT_EQ(bitmap.size(), QSize(85, 64));
    EXPECT_TRUE(Near(bitmap.pixelColor(10, 10), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(bitmap.pixelColor(75, 54), QColor(255, 255, 255)));

    const std::filesystem::path small = folder_.Path() / "small.png";
    WriteFile(small, Picture("PNG"));
    ASSERT_TRUE(LoadImageFile(PathText(small), bitmap, QSize(64, 48)));
    EXPECT_EQ(bitmap.size(), QSize(16, 16));
}

TEST_F(ImageFileTest, FileThatDoesNotDecodeFailsAndLeavesTheBitmap) {
    const QByteArray png = Picture("PNG");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Four ways to fail: an error page saved under a picture's name, no bytes at all, a PNG that
    // starts correctly but lacks its second half, and a GIF cut off just before its palette.
    const Case cases[] = {
        {"page.png", QByteArray("<html><body>404 Not Found</body></html>")},
        {"empty.bmp", QByteArray()},
        {"cut.png", png.left(png.size() / 2)},
        {"header-only.gif", TinyGif().left(13)},
    };
    // A size and colour that no test picture has, so that any change to the bitmap is noticed.
    QImage before(3, 3, QImage::Format_RGB32);
    before.fill(QColor(255, 0, 255));
    for (const Case& c : cases) {
        const std::filesystem::path path = folder_.Path() / c.name;
        WriteFile(path, c.bytes);
        QImage bitmap = before;
        EXPECT_FALSE(LoadImageFile(PathText(path), bitmap)) << c.name;
        // Compares the size and all the pixels, so a partly decoded picture must not reach the
        // caller's bitmap.
        EXPECT_EQ(bitmap, before) << c.name;
    }
    // A null bitmap has to stay null when the file is absent or the path is empty. The empty path
    // matters because DownloadToCache returns it on failure, and callers can pass it straight on.
    QImage bitmap;
    EXPECT_FALSE(LoadImageFile(PathText(folder_.Path() / "absent.png"), bitmap));
    EXPECT_FALSE(LoadImageFile(u"", bitmap));
    EXPECT_TRUE(bitmap.isNull());
}

TEST_F(ImageFileTest, DownloadedPictureLoadsAndAMissingOneGivesNoPath) {
    ShortHttpLimits limits;
    HttpTestServer server;
    // Has to precede the first download, so that the cached file goes to the test's folder.
    setenv("XDG_CACHE_HOME", folder_.Path().c_str(), 1);
    const QByteArray png = Picture("PNG");
    // Sent in pieces of 100 bytes, so the downloader has to put the picture together from several
    // reads. toStdString keeps the zero bytes of the PNG.
    server.Route("/photo/images/a/b/1.png",
                 HttpTestServer::Answer::Complete(200, png.toStdString(), 100));

    const std::u16string path = DownloadToCache(server.Url("/photo/images/a/b/1.png"));
    ASSERT_FALSE(path.empty());
    QImage bitmap;
    EXPECT_TRUE(LoadImageFile(path, bitmap));
    EXPECT_EQ(bitmap.size(), QSize(16, 16));

    // This target has no route, and the server answers it with a 404 page that must not be cached
    // as a picture.
    EXPECT_EQ(DownloadToCache(server.Url("/photo/images/a/b/2.png")), u"");
    unsetenv("XDG_CACHE_HOME");
}

}  // namespace
