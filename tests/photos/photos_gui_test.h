#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/view_registry.h"
#include "site/http_test_server.h"
#include "site/site_test_support.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

// Widget tests of the photo screens against the private database, with the site's photo folder
// served by a local HTTP server and the download cache in a folder of the test's own.
class PhotosGuiTest : public DatabaseTest, protected WidgetTestHelpers {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        cache_home_.emplace("XDG_CACHE_HOME", cache_.Path().string());
        // The connection is open before the server name changes: statements keep going to the
        // test database while the site's addresses name the HTTP server.
        ASSERT_TRUE(Db().IsConnected());
        CDbSession::SetServer(FromNarrow(server_.Origin()), TestServer::Get().port);
        BeginScripts();
        RegisterAreaViewsOnce();
    }
    void TearDown() override {
        EndScripts();
        cache_home_.reset();
        DatabaseTest::TearDown();
    }

    static CDbConnection& Db() { return CDbSession::Current(); }

    struct Node {
        int pid = 0;
        std::u16string type = u"1";
        std::u16string name = u"node";
        std::u16string filepath{};
        std::u16string filename{};
        int childcount = 0;
        std::u16string copyright{};
        std::u16string date{};
    };

    static int AddNode(const Node& node) {
        EXPECT_TRUE(Db().Execute(SqlFormat(
            u"insert into photo(pid,type,childcount,name,filepath,filename,copyright,date) "
            u"values(%d,'%s',%d,'%s','%s','%s','%s','%s')",
            {std::int64_t{node.pid}, SqlEscape(node.type), std::int64_t{node.childcount},
             SqlEscape(node.name), SqlEscape(node.filepath), SqlEscape(node.filename),
             SqlEscape(node.copyright), SqlEscape(node.date)})));
        return Db().InsertId();
    }

    // The stored row, empty when there is none.
    static CRecord StoredNode(int id) {
        CRecord row;
        CDbResult result = Db().Query(u"select * from photo where id=" + IntToText(id));
        result.FillNext(row);
        return row;
    }

    // A 16 × 16 PNG of four 8 × 8 blocks: red, green / blue, white.
    static QByteArray FourBlockPicture() {
        QImage image(16, 16, QImage::Format_RGB32);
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
        image.save(&buffer, "PNG");
        return bytes;
    }

    // True when the thumbnail is the four-block picture stretched to 64 × 48.
    static bool IsFourBlockThumbnail(const QImage& thumbnail) {
        return thumbnail.size() == QSize(64, 48) && thumbnail.format() == QImage::Format_RGB888 &&
               thumbnail.pixelColor(4, 4) == QColor(255, 0, 0) &&
               thumbnail.pixelColor(60, 4) == QColor(0, 255, 0) &&
               thumbnail.pixelColor(4, 44) == QColor(0, 0, 255) &&
               thumbnail.pixelColor(60, 44) == QColor(255, 255, 255) &&
               thumbnail.pixelColor(31, 23) == QColor(255, 0, 0) &&
               thumbnail.pixelColor(32, 24) == QColor(255, 255, 255);
    }

    static bool IsBlack(const QImage& thumbnail) {
        if (thumbnail.size() != QSize(64, 48)) {
            return false;
        }
        for (int y = 0; y < thumbnail.height(); ++y) {
            for (int x = 0; x < thumbnail.width(); ++x) {
                if (thumbnail.pixelColor(x, y) != QColor(0, 0, 0)) {
                    return false;
                }
            }
        }
        return true;
    }

    ShortHttpLimits limits_;
    HttpTestServer server_;
    TemporaryFolder cache_;
    std::optional<ScopedEnvironment> cache_home_;
};
