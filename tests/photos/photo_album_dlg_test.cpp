/*
 * Runs the photo album editor, and once the category editor, against a test database and a local
 * web server standing for the photo site. Each test prepares rows and server answers first, then
 * shows a dialog, works its controls and compares the list, the requests received and the row read
 * back. Photos arrive only while the event loop runs, so a test either opens the editor through
 * the helper that waits for loading to end, or shows the dialog itself to look at it midway. In
 * the dialogs, control 1 saves and control 2 cancels.
 */
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QUrl>

#include <filesystem>

#include <QLabel>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "data/settings.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "photos/photo_list_box.h"
#include "photos/thumbnail_list.h"
#include "photos_gui_test.h"
#include "shell/file_folder.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "site/download_batch.h"
#include "site/unaccepting_listener.h"

namespace {

using Answer = HttpTestServer::Answer;

// Fixture of one category with one album below it. The album names three photos that cover the
// three outcomes of a download: a picture, a file that does not decode, and a file the site does
// not have. Tests that need other photos rewrite the row or add routes before they open a dialog.
class PhotoAlbumDlgTest : public PhotosGuiTest {
  protected:
    void SetUp() override {
        PhotosGuiTest::SetUp();
        // The category goes in first because the album needs its id as pid. The folders of both
        // rows make up the photo address: "live" and "2005" give /photo/images/live/2005/.
        live_ = AddNode({.name = u"演唱会", .filepath = u"live"});
        // The names split at "|" into five pieces, two of them empty, so three photos are listed.
        // The count of 7 matches neither number, which lets a test tell a stored count from a
        // computed one.
        album_ = AddNode({.pid = live_,
                          .type = u"2",
                          .name = u"首场",
                          .filepath = u"2005",
                          .filename = u"a.jpg||b.jpg|missing.jpg|",
                          .childcount = 7,
                          .copyright = u"© Zavu"});
        // missing.jpg gets no route on purpose; that is what makes its download fail.
        server_.Route("/photo/images/live/2005/a.jpg",
                      Answer::Complete(200, FourBlockPicture().toStdString()));
        server_.Route("/photo/images/live/2005/b.jpg", Answer::Complete(200, "not a picture"));
    }

    // The editor, shown, with its photos arrived (or failed).
    static std::unique_ptr<CPhotoAlbumDlg> OpenEditor(int id, int parent_id = 0) {
        // An id of 0 opens a new album under parent_id. With an existing id the tests leave
        // parent_id at 0, and the parent shown comes from the row.
        auto dialog = std::make_unique<CPhotoAlbumDlg>(id, parent_id);
        dialog->show();
        // EXPECT and not ASSERT, since gtest's ASSERT macros work only in functions returning
        // void. After a time-out the caller still gets the dialog, with photos pending.
        EXPECT_TRUE(WaitForPhotos(*dialog));
        return dialog;
    }

    // Spins the event loop until the dialog reports no pending photos, and returns false if
    // limit_ms passes first. A dialog with nothing to load returns at once.
    static bool WaitForPhotos(const CPhotoAlbumDlg& dialog, int limit_ms = 10000) {
        return QTest::qWaitFor([&] { return !dialog.IsLoadingPhotos(); }, limit_ms);
    }

    // Collects the names in row order, so a comparison checks order and duplicates as well as
    // content.
    static QStringList Names(const CPhotoListBox& photos) {
        QStringList names;
        for (int row = 0; row < photos.count(); ++row) {
            names.append(photos.Name(row));
        }
        return names;
    }

    // Goes from the row to its image index and from there to the shared thumbnail store, because
    // thumbnails are numbered as they arrive and not by row. The row must have a thumbnail: a
    // photo that failed or is still on its way has index -1. The result is a reference, so keep
    // the dialog alive while using it.
    static const QImage& Thumbnail(const CPhotoListBox& photos, int row) {
        return photos.Thumbnails().At(photos.ImageIndex(row));
    }

    // Writes the bytes under the test's own folder and returns the full path. The QFile closes
    // when the function ends, so the content is on disk before the caller hands the path to a
    // dialog.
    std::filesystem::path WriteLocalFile(const std::string& name, const QByteArray& bytes) {
        const std::filesystem::path path = local_.Path() / name;
        QFile file(QString::fromStdString(path.string()));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A 16 × 16 PNG of one colour.
    static std::string SolidPicture(const QColor& colour) {
        // PNG keeps colours exactly, so a thumbnail made from this picture can be compared with
        // the colour for equality and needs no tolerance.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }
    // Gives each photo its own colour: photo 3 is (24, 231, 100), photo 29 is (232, 23, 100). The
    // number must stay within 0 to 31, as 32 * 8 = 256 is no longer a valid colour component.
    static QColor ColourOf(int photo) { return QColor(photo * 8, 255 - photo * 8, 100); }
    // Pads the number to at least two digits: 3 becomes p03.png and 12 becomes p12.png.
    static QString NameOf(int photo) { return QString("p%1.png").arg(photo, 2, 10, QChar('0')); }

    // Makes the album hold photos p00.png, p01.png, ... and returns the stored names.
    std::u16string StoreNames(int photos) {
        QStringList names;
        for (int photo = 0; photo < photos; ++photo) {
            names.append(NameOf(photo));
        }
        const std::u16string stored = ToU16(names.join('|'));
        // Only the names are replaced; childcount keeps the fixture's value. Call this before
        // opening the editor, which takes its list from the row.
        EXPECT_TRUE(Db().Execute(SqlFormat(u"update photo set filename='%s' where id=%d",
                                           {SqlEscape(stored), std::int64_t{album_}})));
        return stored;
    }
    // The path the editor asks for when the fixture's folders are unchanged. The generated names
    // hold no character that would need percent-encoding, so the plain name is also the encoded
    // one.
    static std::string Target(int photo) {
        return "/photo/images/live/2005/" + NameOf(photo).toStdString();
    }
    static QString Progress(const QWidget* dialog) {
        return FindControl<QLabel>(dialog, CPhotoAlbumDlg::kProgressId)->text();
    }
    // True if either the progress line or the Stop button is visible, so expecting false demands
    // that both are hidden. Ask it of a visible dialog: children of a hidden one count as hidden
    // too.
    static bool ProgressShown(const QWidget* dialog) {
        return FindControl<QLabel>(dialog, CPhotoAlbumDlg::kProgressId)->isVisible() ||
               FindControl<QPushButton>(dialog, CPhotoAlbumDlg::kStopId)->isVisible();
    }

    // Row ids of the category and of the album below it, filled by SetUp.
    int live_ = 0;
    int album_ = 0;
    // Belongs to the fixture and therefore outlives the dialogs created in a test body, which may
    // still refer to files in it.
    TemporaryFolder local_;
};

// Follows the fixture's album through a plain open and save, and checks that looking at an album
// changes nothing in its row.
TEST_F(PhotoAlbumDlgTest, LoadingFetchesEveryPhotoAndMarksTheMissingOnes) {
    auto dialog = OpenEditor(album_);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("照片专辑信息"));
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kParentId), QStringLiteral("演唱会"));
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kNameId), QStringLiteral("首场"));
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kPathId), QStringLiteral("2005"));
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCopyrightId), QStringLiteral("© Zavu"));
    // The count shows what is stored, not the number of names.
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCountId), QStringLiteral("7"));

    const CPhotoListBox& photos = *dialog->Photos();
    ASSERT_EQ(Names(photos), (QStringList{"a.jpg", "b.jpg", "missing.jpg"}));
    EXPECT_TRUE(IsFourBlockThumbnail(Thumbnail(photos, 0)));
    EXPECT_TRUE(photos.Note(0).isEmpty());
    // A file that downloads but does not decode gets a black thumbnail, no note.
    EXPECT_GE(photos.ImageIndex(1), 0);
    EXPECT_TRUE(IsBlack(Thumbnail(photos, 1)));
    EXPECT_TRUE(photos.Note(1).isEmpty());
    // A photo missing on the site: its name, the note and no thumbnail.
    EXPECT_EQ(photos.Note(2), QStringLiteral("照片下载失败，请上传！"));
    EXPECT_EQ(photos.ImageIndex(2), -1);

    // Comparing the whole list of requests also shows that the two empty pieces of the stored
    // names caused none: five pieces, three requests.
    QStringList targets;
    for (const HttpTestServer::Received& request : server_.Requests()) {
        targets.append(QString::fromStdString(request.request_line));
    }
    targets.sort();  // fetched all at once: in any order
    EXPECT_EQ(targets, (QStringList{"GET /photo/images/live/2005/a.jpg HTTP/1.1",
                                    "GET /photo/images/live/2005/b.jpg HTTP/1.1",
                                    "GET /photo/images/live/2005/missing.jpg HTTP/1.1"}));

    // Saved untouched: the stored list goes back as it was, empty pieces and all.
    Click(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const CRecord stored = StoredNode(album_);
    EXPECT_EQ(stored.GetString(u"filename"), u"a.jpg||b.jpg|missing.jpg|");
    // The count stays 7 although three photos are listed, since nothing was added or removed.
    // Adding files does replace it, as a later test shows.
    EXPECT_EQ(stored.GetInt(u"childcount"), 7);
    EXPECT_EQ(stored.GetString(u"type"), u"2");
    EXPECT_EQ(stored.GetInt(u"pid"), live_);
}

// A photo stored on its side with an EXIF orientation shows upright in its thumbnail, as a
// browser shows it.
TEST_F(PhotoAlbumDlgTest, ThumbnailsFollowTheExifOrientationOfTheSitesPhotos) {
    // 80 × 40, stored with a red block at its top left; orientation 6 shows that at the top right.
    QImage stored(80, 40, QImage::Format_RGB32);
    stored.fill(QColor(128, 128, 128));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            stored.setPixelColor(x, y, QColor(255, 0, 0));
        }
    }
    const std::filesystem::path file = local_.Path() / "side.jpg";
    // The pixels are written unturned; only the tag set by exiftool below says that the picture
    // lies on its side.
    ASSERT_TRUE(stored.save(QString::fromStdString(file.string()), "JPEG", 95));
    QProcess exiftool;
    // The "#" makes exiftool take 6 as the raw tag value and not as a description, and
    // -overwrite_original changes the file in place without a backup copy.
    exiftool.start("exiftool", {"-q", "-overwrite_original", "-Orientation#=6",
                                QString::fromStdString(file.string())});
    // Also false when the program could not be started, so this test needs exiftool on the search
    // path.
    ASSERT_TRUE(exiftool.waitForFinished(30000));
    QFile read(QString::fromStdString(file.string()));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    server_.Route("/photo/images/live/2005/side.jpg",
                  Answer::Complete(200, read.readAll().toStdString()));
    ASSERT_TRUE(Db().Execute(
        SqlFormat(u"update photo set filename='side.jpg' where id=%d", {std::int64_t{album_}})));

    auto dialog = OpenEditor(album_);
    const QImage& thumbnail = Thumbnail(*dialog->Photos(), 0);
    ASSERT_EQ(thumbnail.size(), QSize(64, 48));
    // Loose limits, because JPEG compression and scaling shift the colours a little, so pure (255,
    // 0, 0) cannot be expected.
    auto red = [](const QColor& colour) {
        return colour.red() > 200 && colour.green() < 60 && colour.blue() < 60;
    };
    // Turned upright the picture is 40 × 80 with red at x 24 to 39, y 0 to 15. Scaled to the full
    // 64 × 48 that is about x 38 to 63, y 0 to 9, which holds (60, 3) but not (3, 3). If the
    // orientation were ignored, red would lie at the top left and both checks would fail.
    EXPECT_TRUE(red(thumbnail.pixelColor(60, 3)));
    EXPECT_FALSE(red(thumbnail.pixelColor(3, 3)));
}

// The address keeps the place of a category folder that is empty, giving two slashes in a row; the
// parts are joined without collapsing them.
TEST_F(PhotoAlbumDlgTest, AnEmptyCategoryFolderLeavesAnEmptySegment) {
    ASSERT_TRUE(Db().Execute(u"update photo set filepath='' where id=" + IntToText(live_)));
    server_.Route("/photo/images//2005/a.jpg",
                  Answer::Complete(200, FourBlockPicture().toStdString()));
    auto dialog = OpenEditor(album_);
    const CPhotoListBox& photos = *dialog->Photos();
    // All three names are listed even though only a.jpg has a route at this address.
    ASSERT_EQ(photos.count(), 3);
    EXPECT_TRUE(IsFourBlockThumbnail(Thumbnail(photos, 0)));
    std::vector<std::string> lines;
    for (const HttpTestServer::Received& request : server_.Requests()) {
        lines.push_back(request.request_line);
    }
    // Looks for the line anywhere among the requests, since the photos are fetched concurrently
    // and a.jpg need not come first.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "GET /photo/images//2005/a.jpg HTTP/1.1"),
              lines.end());
}

TEST_F(PhotoAlbumDlgTest, TheStandardFileChooserStartsInTheLastFolderUsed) {
    const auto picture = WriteLocalFile("舞台.png", FourBlockPicture());
    const QString folder = QString::fromStdString(local_.Path().string());
    // Remembers a file, not a folder: the chooser is expected to start in the folder containing
    // it. earlier.csv itself is never created.
    CFileFolder::Remember(QString::fromStdString((local_.Path() / "earlier.csv").string()));
    auto dialog = OpenEditor(album_);
    // Takes away any replacement chooser, so that Add opens the real QFileDialog.
    dialog->SetFileDialog(nullptr);
    QString started;
    // Must be set up before the click, which runs the chooser modally and comes back only after it
    // has closed. The reference cast throws if some other kind of dialog appears.
    CModalRunner::Then([&](QDialog& shown) {
        auto& files = dynamic_cast<QFileDialog&>(shown);
        started = files.directory().absolutePath();
        files.selectFile(QString::fromStdString(picture.string()));
        shown.accept();
    });
    Click(dialog.get(), CPhotoAlbumDlg::kAddId);
    // Both sides are normalised, so that a different spelling of the same folder does not count as
    // a difference.
    EXPECT_EQ(QDir::cleanPath(started), QDir::cleanPath(folder));
    EXPECT_EQ(dialog->Photos()->Name(dialog->Photos()->count() - 1), QStringLiteral("舞台.png"));
    // Rules out a pass by coincidence: the folder found must not simply be the working directory.
    EXPECT_NE(QDir::cleanPath(started), QDir::cleanPath(QDir::currentPath()));
}

// Chosen files go to the end of the list in the order chosen, a repeated file included, and the
// count then follows the list.
TEST_F(PhotoAlbumDlgTest, AddingLocalFilesAppendsNamesThumbnailsAndTheCount) {
    const auto picture = WriteLocalFile("舞台 1.png", FourBlockPicture());
    const auto broken = WriteLocalFile("broken.gif", "GIF89a but nothing more");
    auto dialog = OpenEditor(album_);
    QStringList offered;
    int runs = 0;
    // The same picture stands first and last, to show that a duplicate gets a row and a thumbnail
    // of its own.
    QStringList answer = {QString::fromStdString(picture.string()),
                          QString::fromStdString(broken.string()),
                          QString::fromStdString(picture.string())};
    // Holds the answer by reference, so changing the list later changes what the next click on Add
    // gets. An empty answer stands for a cancelled chooser.
    dialog->SetFileDialog([&](QWidget* parent, const QStringList& filters) {
        ++runs;
        EXPECT_EQ(parent, dialog.get());
        offered = filters;
        return answer;
    });
    Click(dialog.get(), CPhotoAlbumDlg::kAddId);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(offered,
              (QStringList{"所有图片文件 (*.bmp *.jpg *.jpeg *.gif *.png)", "位图文件 (*.bmp)",
                           "JPEG 图片 (*.jpg *.jpeg)", "GIF 图片 (*.gif)", "所有文件 (*)"}));
    const CPhotoListBox& photos = *dialog->Photos();
    ASSERT_EQ(Names(photos), (QStringList{"a.jpg", "b.jpg", "missing.jpg", "舞台 1.png",
                                          "broken.gif", "舞台 1.png"}));
    EXPECT_TRUE(IsFourBlockThumbnail(Thumbnail(photos, 3)));
    EXPECT_TRUE(IsBlack(Thumbnail(photos, 4))) << "an undecodable file still gets a thumbnail";
    EXPECT_TRUE(IsFourBlockThumbnail(Thumbnail(photos, 5)));
    EXPECT_TRUE(photos.Note(4).isEmpty());
    // Three photos from the row and three added make 6; the stored 7 is dropped once the list
    // changes.
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCountId), QStringLiteral("6"));

    // Cancelled: nothing changes.
    answer.clear();
    Click(dialog.get(), CPhotoAlbumDlg::kAddId);
    // The chooser did run a second time, so the unchanged list below comes from the empty answer
    // and not from a click that did nothing.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(photos.count(), 6);

    Click(dialog.get(), 1);
    const CRecord stored = StoredNode(album_);
    // Here the names are rebuilt from the list, so the empty pieces of the old value are gone,
    // unlike after an untouched save.
    EXPECT_EQ(stored.GetString(u"filename"),
              u"a.jpg|b.jpg|missing.jpg|舞台 1.png|broken.gif|舞台 1.png");
    EXPECT_EQ(stored.GetInt(u"childcount"), 6);
}

// Files and a folder dragged from a file manager onto the photo list: the drop event a real drag
// ends with, its addresses as a file manager gives them.
TEST_F(PhotoAlbumDlgTest, DroppedFilesAndFoldersAreAddedInOrderAndTheRestNamed) {
    const auto first = WriteLocalFile("舞台 1.png", FourBlockPicture());
    const auto notes = WriteLocalFile("notes.txt", "not a picture");
    const auto second = WriteLocalFile("IMG_0002.JPG", FourBlockPicture());
    const std::filesystem::path folder = local_.Path() / "第二场";
    // The empty subfolder must leave no trace, neither a row nor a line in the message.
    std::filesystem::create_directories(folder / "more");
    // All four files hold the same picture bytes, so readme.md is turned away for its name and not
    // its content. The numbers test the order within a folder: p1, p2, p10, where plain text order
    // would put p10 before p2.
    for (const char* name : {"p10.png", "p2.png", "p1.gif", "readme.md"}) {
        QFile file(QString::fromStdString((folder / name).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(FourBlockPicture());
    }
    auto dialog = OpenEditor(album_);
    CPhotoListBox& photos = *dialog->Photos();
    // The drag events below only point to this object and do not own it, so it has to live until
    // the last of them is handled.
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(QString::fromStdString(first.string())),
                     QUrl::fromLocalFile(QString::fromStdString(notes.string())),
                     QUrl::fromLocalFile(QString::fromStdString(folder.string())),
                     QUrl::fromLocalFile(QString::fromStdString(second.string()))});
    // Positions are in the viewport's coordinates, and the events go to the viewport because that
    // is the part of an item view that receives drops.
    const QPoint at = photos.viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    // Enter, move and drop are sent in the order of a real drag, as Qt passes the later two to the
    // widget that took the first. sendEvent returns after handling, so each event can be examined
    // right away.
    QApplication::sendEvent(photos.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(photos.viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(photos.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    // The folder's pictures take the folder's place in the drag, between the two single files.
    // IMG_0002.JPG shows that an upper-case suffix is accepted.
    EXPECT_EQ(Names(photos), (QStringList{"a.jpg", "b.jpg", "missing.jpg", "舞台 1.png", "p1.gif",
                                          "p2.png", "p10.png", "IMG_0002.JPG"}));
    for (int row = 3; row < photos.count(); ++row) {
        EXPECT_TRUE(IsFourBlockThumbnail(Thumbnail(photos, row))) << row;
    }
    // Row 5 is p2.png: three site photos, then 舞台 1.png and p1.gif before it. A local row carries
    // the full path of its file, as its name alone does not tell which folder it came from.
    EXPECT_EQ(photos.item(5)->data(CPhotoAlbumDlg::kLocalFileRole).toString(),
              QString::fromStdString((folder / "p2.png").string()));
    // Three photos were there and five were taken: two single files and three from the folder.
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCountId), QStringLiteral("8"));
    // What is not a picture is named once, and left out.
    EXPECT_EQ(Messages(), QStringList{QStringLiteral(
                              "以下文件不是图片，没有加入：\r\nnotes.txt\r\n第二场/readme.md")});

    // Text dragged from elsewhere is not taken.
    QMimeData text;
    text.setText("a.jpg");
    QDragEnterEvent text_enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(photos.viewport(), &text_enter);
    EXPECT_FALSE(text_enter.isAccepted());
}

TEST_F(PhotoAlbumDlgTest, RemovingTheLastEntryStoresNoNamesAndACountOfZero) {
    ASSERT_TRUE(Db().Execute(u"update photo set filename='a.jpg',childcount=1 where id=" +
                             IntToText(album_)));
    auto dialog = OpenEditor(album_);
    CPhotoListBox& photos = *dialog->Photos();
    ASSERT_EQ(photos.count(), 1);
    // No selection: nothing happens.
    photos.clearSelection();
    // Qt keeps the current item apart from the selection, so clearing the selection alone would
    // leave a current row that Remove might act on.
    photos.setCurrentItem(nullptr);
    Click(dialog.get(), CPhotoAlbumDlg::kRemoveId);
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCountId), QStringLiteral("1"));

    photos.setCurrentRow(0);
    Click(dialog.get(), CPhotoAlbumDlg::kRemoveId);
    EXPECT_EQ(photos.count(), 0);
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCountId), QStringLiteral("0"));
    // Rows refer to thumbnails by index, so leaving the entry in the store keeps the indices of
    // other rows valid.
    EXPECT_EQ(photos.Thumbnails().Count(), 1) << "the thumbnail stays, undrawn";
    Click(dialog.get(), 1);
    const CRecord stored = StoredNode(album_);
    EXPECT_EQ(stored.GetString(u"filename"), u"");
    EXPECT_EQ(stored.GetInt(u"childcount"), 0);
}

TEST_F(PhotoAlbumDlgTest, ANewAlbumBelongsToTheGivenCategory) {
    // Id 0 has no row yet, so the parent comes from the second argument.
    auto dialog = OpenEditor(0, live_);
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kParentId), QStringLiteral("演唱会"));
    // A new album shows an empty count, not 0; the 0 appears in the row once it is saved.
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCountId), QString());
    EXPECT_EQ(dialog->Photos()->count(), 0);
    // The quote and the backslash both mean something in an SQL string, so the name comes back
    // whole only if it was escaped when stored.
    SetEditText(dialog.get(), CPhotoAlbumDlg::kNameId, QStringLiteral("O'Brien \\ 专辑"));
    SetEditText(dialog.get(), CPhotoAlbumDlg::kCopyrightId, QStringLiteral("line 1\nline 2"));
    SetEditText(dialog.get(), CPhotoAlbumDlg::kPathId, QStringLiteral("obrien"));
    Click(dialog.get(), 1);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // The row gets its id when it is saved, so AlbumId is asked after the accept.
    const CRecord stored = StoredNode(dialog->AlbumId());
    EXPECT_EQ(stored.GetString(u"name"), u"O'Brien \\ 专辑");
    EXPECT_EQ(stored.GetString(u"type"), u"2");
    EXPECT_EQ(stored.GetInt(u"pid"), live_);
    EXPECT_EQ(stored.GetInt(u"childcount"), 0);
    EXPECT_EQ(stored.GetString(u"filename"), u"");
    // The field holds a bare line feed, while the row gets a carriage return and line feed for
    // each line break.
    EXPECT_EQ(stored.GetString(u"copyright"), u"line 1\r\nline 2");
    EXPECT_TRUE(server_.Requests().empty());

    // A new album of no category (or of one that is gone) shows no parent.
    auto orphan = OpenEditor(0, 4242);
    EXPECT_EQ(EditText(orphan.get(), CPhotoAlbumDlg::kParentId), QStringLiteral("无父栏目"));
}

// 栏目路径 and 专辑路径 name one folder each of the site's photo tree: a typed one that would
// point outside it is refused naming the field, with the focus on it and nothing stored; one the
// row already held is kept while the operator leaves it alone.
TEST_F(PhotoAlbumDlgTest, AFolderThatWouldLeadOutOfThePhotoTreeIsRefusedNamingTheField) {
    // One folder typed into the path field, and whether saving is expected to store it.
    struct Case {
        QString typed;
        bool stored;
    };
    // Refused are both kinds of slash, a name that is just "." or "..", and escapes that decode to
    // these: "%2e%2e" is ".." and "..%2F.." is "../..". Dots that only begin a longer name, as in
    // "..live", are fine.
    const Case cases[] = {
        {"../../x y😀", false}, {"..", false},    {".", false},      {"a/b", false},
        {"/var/www", false},   {"a\\b", false},  {"%2e%2e", false}, {"..%2F..", false},
        {"x y😀", true},        {"live_2", true}, {"..live", true},
    };
    // Lets one loop drive two unrelated dialog classes: open hides the concrete type behind
    // QDialog, whose virtual destructor makes deleting through the base correct.
    struct Editor {
        const char* name;
        std::function<std::unique_ptr<QDialog>(int id)> open;
        int path_id;
        QString label;
    };
    const int category = AddNode({.name = u"栏目", .filepath = u"cat"});
    const Editor editors[] = {
        {"category", [](int id) { return std::make_unique<CPhotoCategoryDlg>(id, 0); },
         CPhotoCategoryDlg::kPathId, QStringLiteral("栏目路径")},
        {"album", [](int id) { return OpenEditor(id, 0); }, CPhotoAlbumDlg::kPathId,
         QStringLiteral("专辑路径")},
    };
    const int rows[] = {category, album_};
    // editors and rows are parallel arrays, so the order of one must follow the other.
    for (int which = 0; which < 2; ++which) {
        const Editor& editor = editors[which];
        const int id = rows[which];
        // Read once per editor and valid for all its cases, because each case that stores a folder
        // puts this value back.
        const std::u16string before = StoredNode(id).GetString(u"filepath");
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(editor.name) + " " + test.typed.toStdString());
            // Messages pile up from case to case; without clearing, a refusal would still be seen
            // by the next accepted folder.
            CMessageScript::Shown().clear();
            std::unique_ptr<QDialog> dialog = editor.open(id);
            dialog->show();
            SetEditText(dialog.get(), editor.path_id, test.typed);
            dialog->accept();
            EXPECT_EQ(dialog->result() == QDialog::Accepted, test.stored);
            if (test.stored) {
                EXPECT_TRUE(Messages().isEmpty());
                EXPECT_EQ(StoredNode(id).GetString(u"filepath"), ToU16(test.typed));
                // Puts the old folder back so that the next refusal has a known value to compare
                // with. A failure here ends the test, as the later comparisons would mean nothing.
                ASSERT_TRUE(Db().Execute(SqlFormat(u"update photo set filepath='%s' where id=%d",
                                                   {SqlEscape(before), std::int64_t{id}})));
            } else {
                // The expected text is the shared message with the field's own label filled in, so
                // naming the wrong field fails here.
                EXPECT_EQ(Messages(), QStringList{WithValues(ResourceText(3008), {editor.label})});
                EXPECT_EQ(dialog->focusWidget(), FindControl(dialog.get(), editor.path_id));
                EXPECT_EQ(StoredNode(id).GetString(u"filepath"), before);
            }
        }
    }
    // A folder the row already held goes back as it was when another field is edited.
    ASSERT_TRUE(Db().Execute(u"update photo set filepath='../old' where id=" + IntToText(album_)));
    CMessageScript::Shown().clear();
    // "../old" would be refused if typed, but it was written straight to the row and the path
    // field is not touched, so it must not block a change of the name.
    auto renamed = OpenEditor(album_, 0);
    SetEditText(renamed.get(), CPhotoAlbumDlg::kNameId, QStringLiteral("首场（重编）"));
    renamed->accept();
    EXPECT_EQ(renamed->result(), QDialog::Accepted);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(StoredNode(album_).GetString(u"filepath"), u"../old");
}

// Names as people give them to picture files, in folders named the same way: a name is either
// stored, read back and asked of the site's server exactly as it is, or refused when it is added.
TEST_F(PhotoAlbumDlgTest, FileNamesPeopleUseSurviveTheListAndTheAddressOrAreRefused) {
    // The slash makes this two folders. The editor would refuse it when typed, so the row is
    // written directly.
    const QString category_path = QStringLiteral("live #1/春");
    // "?" and "%" have a meaning of their own in a web address and reach the server as part of the
    // folder only if they are encoded.
    const QString album_path = QStringLiteral("2005? 100%");
    const int category = AddNode({.name = u"特别", .filepath = ToU16(category_path)});
    const int album =
        AddNode({.pid = category, .type = u"2", .name = u"专辑", .filepath = ToU16(album_path)});
    struct Case {
        QString name;
        bool refused;
    };
    // Only "|" is refused, because it separates the names in the stored list: "a|b.jpg" would read
    // back as two photos. "trailing." is taken although it has no picture suffix, unlike a dropped
    // file such as readme.md.
    const Case cases[] = {
        {"演唱会.jpg", false}, {" my photo 1.jpg", false}, {"#1.jpg", false},
        {"why?.jpg", false},   {"100%.jpg", false},        {"%20.jpg", false},
        {"R&B.jpg", false},    {"1+1=2.jpg", false},       {"\"双引号\" 'single'.jpg", false},
        {"😀.png", false},      {"trailing.", false},       {"a|b.jpg", true},
        {"|.png", true},
    };
    QStringList chosen;
    QStringList taken;
    for (const Case& c : cases) {
        chosen.append(QString::fromStdString(
            WriteLocalFile(c.name.toStdString(), FourBlockPicture()).string()));
        // taken keeps the order of chosen without the refused names, so its positions are also the
        // row numbers of the list.
        if (!c.refused) {
            taken.append(c.name);
        }
    }

    auto dialog = OpenEditor(album);
    dialog->SetFileDialog([&](QWidget*, const QStringList&) { return chosen; });
    Click(dialog.get(), CPhotoAlbumDlg::kAddId);
    EXPECT_EQ(Names(*dialog->Photos()), taken);
    EXPECT_EQ(EditText(dialog.get(), CPhotoAlbumDlg::kCountId), QString::number(taken.size()));
    // One message covers both refused files. The size is asserted because the next checks index
    // the first entry.
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(
        CMessageScript::Shown()[0].text,
        QStringLiteral("照片文件名中不能含有字符“|”，以下文件没有加入：\r\na|b.jpg\r\n|.png"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
    Click(dialog.get(), 1);
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    const CRecord stored = StoredNode(album);
    EXPECT_EQ(ToQString(stored.GetString(u"filename")), taken.join('|'));
    EXPECT_EQ(stored.GetInt(u"childcount"), taken.size());

    // Reloading gives the same names, and the server is asked for each of them as it is: its
    // target decodes to the folders and the name. The one photo that is on the site is shown.
    server_.Route("/photo/images/live%20%231/%E6%98%A5/2005%3F%20100%25/%231.jpg",
                  Answer::Complete(200, FourBlockPicture().toStdString()));
    auto reopened = OpenEditor(album);
    const CPhotoListBox& photos = *reopened->Photos();
    ASSERT_EQ(Names(photos), taken);
    QStringList asked;
    for (const HttpTestServer::Received& request : server_.Requests()) {
        const std::string& line = request.request_line;
        // The target lies between the first and the last space of "GET target HTTP/1.1": the first
        // space is at 3, so it starts at 4. Spaces within names arrive as %20 and cannot be
        // mistaken for these two.
        const std::size_t start = line.find(' ') + 1;
        // Decodes exactly once and leaves "+" alone. The file named "%20.jpg" must therefore have
        // been sent as "%2520.jpg"; sent as it stands, it would decode to a space here and fail
        // the comparison.
        asked.append(QUrl::fromPercentEncoding(
            QByteArray::fromStdString(line.substr(start, line.rfind(' ') - start))));
    }
    QStringList expected;
    for (const QString& name : taken) {
        expected.append("/photo/images/" + category_path + "/" + album_path + "/" + name);
    }
    // The photos are fetched concurrently: the requests may come in any order.
    asked.sort();
    expected.sort();
    EXPECT_EQ(asked, expected);
    // Position 2, as the two names before it were both accepted.
    const int shown = static_cast<int>(taken.indexOf("#1.jpg"));
    EXPECT_TRUE(IsFourBlockThumbnail(Thumbnail(photos, shown)));
    EXPECT_TRUE(photos.Note(shown).isEmpty());
    // The first photo has no route, so it shows how a name looks whose request was right but whose
    // file is not on the site.
    EXPECT_EQ(photos.Note(0), QStringLiteral("照片下载失败，请上传！"));
}

// Draws the list into an image and samples single pixels, using the fixture's three photos as a
// line with a picture, one with a black thumbnail and one with none.
TEST_F(PhotoAlbumDlgTest, LinesShowTheThumbnailAtTheRightAndTheNoteBelowTheName) {
    auto dialog = OpenEditor(album_);
    CPhotoListBox& photos = *dialog->Photos();
    photos.resize(300, 200);
    // The pixel positions below rest on this height: rows start at y 0, 50 and 100. If it differs,
    // the test stops here.
    ASSERT_EQ(photos.sizeHintForRow(0), 50);
    // Row 2 is the one without a thumbnail, so nothing covers the highlight at the sampled point.
    photos.setCurrentRow(2);
    const QImage shot = photos.viewport()->grab().toImage();
    // The thumbnail ends 8 pixels short of the viewport's edge and is 64 wide, so its left side is
    // at right - 64. The samples lie a few pixels inside its corners, away from the borders
    // between blocks.
    const int right = photos.viewport()->width() - 8;
    // Row 0: the four-block thumbnail at the right edge, centred in the 50-pixel row.
    EXPECT_EQ(shot.pixelColor(right - 64 + 4, 1 + 4), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(right - 4, 1 + 4), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(right - 4, 1 + 44), QColor(255, 255, 255));
    // Row 1: a black thumbnail.
    EXPECT_EQ(shot.pixelColor(right - 32, 50 + 25), QColor(0, 0, 0));
    // Row 2 is selected: the highlight fills it, and there is no thumbnail.
    const QColor selected = shot.pixelColor(right - 32, 100 + 25);
    // Either colour will do, because the test window may or may not be the active one.
    EXPECT_TRUE(selected == photos.palette().color(QPalette::Active, QPalette::Highlight) ||
                selected == photos.palette().color(QPalette::Inactive, QPalette::Highlight))
        << selected.name().toStdString();
    EXPECT_EQ(shot.pixelColor(right - 32, 50 - 2), photos.palette().color(QPalette::Base))
        << "an unselected line has the window background";
}

TEST_F(PhotoAlbumDlgTest, ManyPhotosArriveTogetherInAnyOrderAndTheListKeepsItsOrder) {
    constexpr int kPhotos = 30;
    const std::u16string stored = StoreNames(kPhotos);
    for (int photo = 0; photo < kPhotos; ++photo) {
        // The later a photo stands in the list, the sooner it arrives.
        Answer answer = Answer::Complete(200, SolidPicture(ColourOf(photo)));
        // Photo 0 waits 300 ms and photo 29 only 10 ms.
        answer.delay_ms = (kPhotos - photo) * 10;
        server_.Route(Target(photo), answer);
    }

    // The editor shows its list at once, every photo still on its way.
    auto dialog = std::make_unique<CPhotoAlbumDlg>(album_, 0);
    dialog->show();
    const CPhotoListBox& photos = *dialog->Photos();
    // Nothing up to the wait below runs the event loop, so no answer can have been taken in and
    // the count is still 0.
    ASSERT_EQ(photos.count(), kPhotos);
    EXPECT_TRUE(dialog->IsLoadingPhotos());
    EXPECT_EQ(Progress(dialog.get()), QString("正在下载照片：0 / %1").arg(kPhotos));
    EXPECT_TRUE(FindControl<QPushButton>(dialog.get(), CPhotoAlbumDlg::kStopId)->isVisible());
    EXPECT_EQ(photos.Note(kPhotos - 1), QStringLiteral("正在下载…"));
    EXPECT_EQ(photos.ImageIndex(kPhotos - 1), -1);

    // Midway the line counts what has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return photos.ImageIndex(kPhotos - 1) >= 0; }, 10000));
    // Only the start and the end of the line are compared, since how many photos have arrived by
    // now depends on timing.
    EXPECT_TRUE(Progress(dialog.get()).startsWith(QStringLiteral("正在下载照片：")));
    EXPECT_TRUE(Progress(dialog.get()).endsWith(QString(" / %1").arg(kPhotos)));

    ASSERT_TRUE(WaitForPhotos(*dialog));
    EXPECT_FALSE(ProgressShown(dialog.get()));
    for (int photo = 0; photo < kPhotos; ++photo) {
        EXPECT_EQ(photos.Name(photo), NameOf(photo));
        EXPECT_EQ(photos.Note(photo), QString()) << photo;
        // The middle of a 64 × 48 thumbnail. As each photo has its own colour, this shows that
        // every picture reached the row of its own name.
        EXPECT_EQ(Thumbnail(photos, photo).pixelColor(32, 24), ColourOf(photo)) << photo;
    }
    // The first to arrive got the first thumbnail: the list's order is not the arrival order.
    EXPECT_NE(photos.ImageIndex(0), 0);
    // More than one request waiting at a time proves that the photos are fetched side by side, and
    // the next line that the limit per server is kept.
    EXPECT_GT(server_.PeakWaiting(), 1);
    EXPECT_LE(server_.PeakWaiting(), CDownloadBatch::kPerServer);

    // The arrival order must not leak into the row either: the names are stored in the order they
    // had.
    Click(dialog.get(), 1);
    EXPECT_EQ(StoredNode(album_).GetString(u"filename"), stored);
}

TEST_F(PhotoAlbumDlgTest, StopEndsTheRestAndMarksThemNotDownloaded) {
    const std::u16string stored = StoreNames(12);
    for (int photo = 0; photo < 12; ++photo) {
        // The first two photos are answered and the other ten never are, so loading halts at a
        // known point and cannot end by itself before Stop is pressed.
        server_.Route(Target(photo), photo < 2
                                         ? Answer::Complete(200, SolidPicture(ColourOf(photo)))
                                         : Answer::Silent());
    }
    auto dialog = std::make_unique<CPhotoAlbumDlg>(album_, 0);
    dialog->show();
    const CPhotoListBox& photos = *dialog->Photos();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return photos.ImageIndex(0) >= 0 && photos.ImageIndex(1) >= 0; }, 5000));
    ASSERT_TRUE(dialog->IsLoadingPhotos());
    // The exact number can be compared here, because no more than these two can arrive.
    EXPECT_EQ(Progress(dialog.get()), QStringLiteral("正在下载照片：2 / 12"));

    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kStopId);
    // Checked without waiting: loading is over by the time the click returns.
    EXPECT_FALSE(dialog->IsLoadingPhotos());
    EXPECT_FALSE(ProgressShown(dialog.get()));
    // A photo that arrived before Stop keeps its thumbnail and gets no note.
    EXPECT_TRUE(photos.Note(1).isEmpty());
    for (int photo = 2; photo < 12; ++photo) {
        EXPECT_EQ(photos.Note(photo), QStringLiteral("未下载（下载已停止）")) << photo;
        EXPECT_EQ(photos.ImageIndex(photo), -1) << photo;
    }
    // Sooner than the silent server's stall limit (1 s here) would end them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_.OpenNow() == 0; }, 700));
    const int connections = server_.Connections();
    // Longer than the stall limit of 1 s, so a transfer that was merely queued or started again
    // would show up as a new connection.
    QTest::qWait(1200);
    EXPECT_EQ(server_.Connections(), connections) << "no transfer starts after Stop";

    // Photos that were not downloaded stay in the album; stopping affects only what is shown.
    Click(dialog.get(), 1);
    EXPECT_EQ(StoredNode(album_).GetString(u"filename"), stored);
}

TEST_F(PhotoAlbumDlgTest, AHostThatNeverAcceptsFailsEveryPhotoWithinOneConnectTimeout) {
    StoreNames(20);
    UnacceptingListener silent_host;
    // Sends the photo requests to the listener that never accepts, while the database port stays
    // the test server's. This has to happen before the editor is opened.
    CDbSession::SetServer(FromNarrow(silent_host.Origin()), TestServer::Get().port);
    // A steady clock, so that a change of the system time cannot distort the measurement.
    const auto start = std::chrono::steady_clock::now();
    auto dialog = std::make_unique<CPhotoAlbumDlg>(album_, 0);
    dialog->show();
    // Usable at once: the list is there and the name can be edited while the photos wait.
    ASSERT_TRUE(dialog->IsLoadingPhotos());
    const CPhotoListBox& photos = *dialog->Photos();
    ASSERT_EQ(photos.count(), 20);
    SetEditText(dialog.get(), CPhotoAlbumDlg::kNameId, QStringLiteral("改名"));

    // A longer limit than usual, so that a slow run usually gets as far as the time check below,
    // which says more than a bare time-out.
    ASSERT_TRUE(WaitForPhotos(*dialog, 30000));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    for (int photo = 0; photo < 20; ++photo) {
        EXPECT_EQ(photos.Note(photo), QStringLiteral("照片下载失败，请上传！")) << photo;
        EXPECT_EQ(photos.ImageIndex(photo), -1) << photo;
    }
    // One connect time-out (2 s here) and some slack, not one per photo or per group of them.
    const auto connect_timeout =
        std::chrono::milliseconds(CHttpLimits::Current().connect_timeout_ms);
    // With the 2 s time-out the limit is 3 s: one round of failures fits, two rounds one after the
    // other would take 4 s and fail.
    EXPECT_LT(elapsed, connect_timeout * 3 / 2);
    Click(dialog.get(), 1);
    // The name typed during loading survives the failures that came in after it.
    EXPECT_EQ(StoredNode(album_).GetString(u"name"), u"改名");
}

TEST_F(PhotoAlbumDlgTest, ClosingDuringDownloadsEndsThemCleanly) {
    StoreNames(12);
    for (int photo = 0; photo < 12; ++photo) {
        // Half the photos are answered and half never are, so closing meets transfers about to
        // finish as well as stuck ones. The 50 ms delay keeps the answers back until the dialog is
        // closing.
        Answer answer = photo % 2 == 0 ? Answer::Complete(200, SolidPicture(ColourOf(photo)))
                                       : Answer::Silent();
        answer.delay_ms = 50;
        server_.Route(Target(photo), answer);
    }
    // Cancel closes the editor and ends its transfers.
    auto cancelled = std::make_unique<CPhotoAlbumDlg>(album_, 0);
    cancelled->show();
    // Waits for at least one open connection, since closing before any transfer had begun would
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.OpenNow() > 0; }, 5000));
    Click(cancelled.get(), 2);
    EXPECT_FALSE(cancelled->isVisible());
    EXPECT_FALSE(cancelled->IsLoadingPhotos());
    // Less than the 1 s stall limit, so the connections were ended by closing and did not just run
    // out of time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_.OpenNow() == 0; }, 700));
    // The first editor is gone before the second starts, so the connections counted from here on
    // belong to the second alone.
    cancelled.reset();

    // Destroyed while photos arrive: what arrives after is dropped with it (the sanitizers watch
    // for any late call into the gone dialog).
    auto destroyed = std::make_unique<CPhotoAlbumDlg>(album_, 0);
    destroyed->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.OpenNow() > 0; }, 5000));
    destroyed.reset();
    // Well over the 50 ms answer delay, with the event loop running, so that late answers have
    // their chance to arrive after the dialog is gone.
    QTest::qWait(300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_.OpenNow() == 0; }, 700));
}

TEST_F(PhotoAlbumDlgTest, PhotosComeFromTheDeploymentsWebAddressWhenOneIsSet) {
    // The login host is the database's tunnel end; nothing serves the site there.
    CDbSession::SetServer(u"127.0.0.1:1", TestServer::Get().port);
    // The address ends in a slash, yet the photos must still be asked for at /photo/images/...,
    // the path the routes are registered under.
    ASSERT_TRUE(
        CSettings().WriteText("SiteWebAddress", FromNarrow("http://" + server_.Origin() + "/")));
    auto dialog = OpenEditor(album_);
    ASSERT_TRUE(CSettings().WriteText("SiteWebAddress", u""));
    const CPhotoListBox& photos = *dialog->Photos();
    ASSERT_EQ(photos.count(), 3);
    EXPECT_TRUE(IsFourBlockThumbnail(Thumbnail(photos, 0)));
    EXPECT_EQ(photos.Note(2), QStringLiteral("照片下载失败，请上传！"));
    // One request per name, the missing photo included, shows that none of them went to the login
    // host.
    EXPECT_EQ(server_.Requests().size(), 3u);
}

}  // namespace
