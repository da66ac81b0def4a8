/*
 * Each test works the album editor through its buttons, then compares the files below the server's
 * folder, the stored row of the album and the note on each photo's line. The fixture builds one
 * category with one album, starts an FTP server over a temporary folder and writes that server's
 * address, account and password into the settings, which an upload then uses. Tests needing
 * another server or other rights change them before they open the editor. Uploads and fetches
 * finish later than the click that starts them, so a test waits on the editor's loading or
 * uploading state before it checks results. Questions to the operator are answered by a script
 * filled in beforehand.
 */
#include <QFileInfo>
#include <QListWidgetItem>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "admins/admin_records.h"
#include "data/settings.h"
#include "data/url_path.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_list_box.h"
#include "photos/thumbnail_list.h"
#include "photos_gui_test.h"
#include "shell/operator.h"
#include "shell/qt_text.h"
#include "site/picture_upload.h"
#include "site/ssh_host_config.h"
#include "site/upload_test_support.h"
#include "support/ftp_test_server.h"
#include "support/ssh_server.h"

namespace {

// The album editor putting its photos onto the site through a real FTP server on loopback, whose
// folder the tests' web server serves as the site: what the editor fetches back after an upload
// is what the upload wrote.
class PhotoUploadTest : public PhotosGuiTest {
  protected:
    // The base fixture comes first, because the nodes and the web server used here belong to it.
    // The images folder is made before the web server is told to serve it. The operator gets the
    // photo right, without which the upload button stays disabled.
    void SetUp() override {
        PhotosGuiTest::SetUp();
        live_ = AddNode({.name = u"演唱会", .filepath = u"live"});
        // The category folder and the album folder together give live/2005, the path that OnSite()
        // spells out. Changing either value means changing OnSite() as well.
        album_ = AddNode({.pid = live_, .type = u"2", .name = u"首场", .filepath = u"2005"});
        std::filesystem::create_directories(Site() / "photo" / "images");
        server_.ServeFolder("/photo/images/", Site() / "photo" / "images");
        StartFtp({});
        GiveOperatorPower(kRightPhotos);
    }
    // The operator and the settings are not members of the fixture, so they would carry over into
    // the next test. They are reset while the base fixture is still up.
    void TearDown() override {
        SetOperator(CRecord());
        CSettings settings;
        for (const std::string_view name :
             {CUploadPlace::kAddressSetting, CUploadPlace::kAccountSetting,
              CUploadPlace::kPasswordSetting}) {
            settings.WriteText(name, u"");
        }
        PhotosGuiTest::TearDown();
    }

    // Replaces the whole operator row, so the rights given here are the only ones the operator has
    // afterwards. The power is stored as decimal text.
    static void GiveOperatorPower(std::uint32_t power) {
        CRecord operator_row;
        operator_row.SetString(u"name", u"tester");
        operator_row.SetString(u"power", IntToText(power));
        SetOperator(operator_row);
    }

    // May be called again within a test to swap the server. The password is the one the editor
    // will send, not one handed to the server, so passing a different one produces a refused
    // login. Paths in read_only are relative to Home() and therefore start with "site/".
    void StartFtp(std::vector<std::string> read_only, const std::string& password = "pass-word",
                  int throttle = 0) {
        ftp_.reset();
        ftp_.emplace(FtpTestServer::Options{
            .folder = Home(), .read_only = std::move(read_only), .throttle = throttle});
        ASSERT_TRUE(ftp_->Running());
        CSettings settings;
        // The port is read from the running server, so the address has to be written again after
        // each start. The server's root is Home(), and the /site part makes Site() the upload
        // root: photo/images/live/2005/a.png arrives as
        // ftp-home/site/photo/images/live/2005/a.png.
        ASSERT_TRUE(settings.WriteText(
            CUploadPlace::kAddressSetting,
            u"ftp://127.0.0.1:" + FromNarrow(std::to_string(ftp_->Port())) + u"/site"));
        ASSERT_TRUE(settings.WriteText(CUploadPlace::kAccountSetting, FromNarrow(ftp_->User())));
        ASSERT_TRUE(settings.WriteText(CUploadPlace::kPasswordSetting, FromNarrow(password)));
    }

    // One level above the upload root, so a file written outside that root but still on the server
    // can be seen.
    std::filesystem::path Home() const { return folder_.Path() / "ftp-home"; }
    std::filesystem::path Site() const { return Home() / "site"; }
    // With an empty name the path ends in a separator, and parent_path() of it is the album's
    // folder itself. Several tests rely on this.
    std::filesystem::path OnSite(const QString& name) const {
        return Site() / "photo" / "images" / "live" / "2005" / name.toStdString();
    }

    // Local four-block pictures, each made different by its name in a trailing comment.
    QStringList LocalPictures(const QStringList& names) {
        // The paths come back in the order of the names. Names of equal length give files of equal
        // size, so a.png and b.png differ in content only.
        QStringList paths;
        for (const QString& name : names) {
            const std::filesystem::path path = folder_.Path() / "local" / name.toStdString();
            WriteFile(path, FourBlockPicture().toStdString() + name.toStdString());
            paths.append(QString::fromStdString(path.string()));
        }
        return paths;
    }

    // Returns once the photos already stored in the album have been fetched or have failed. The
    // wait is checked with EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<CPhotoAlbumDlg> OpenAlbum() {
        auto dialog = std::make_unique<CPhotoAlbumDlg>(album_, live_);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsLoadingPhotos(); }, 10000));
        return dialog;
    }

    // The list is captured by copy because the dialog keeps the replacement after this call
    // returns. It stays installed, so a later request for files in the same dialog gets the same
    // list again.
    static void AddFiles(CPhotoAlbumDlg& dialog, const QStringList& files) {
        dialog.SetFileDialog([files](QWidget*, const QStringList&) { return files; });
        ClickEnabled(&dialog, CPhotoAlbumDlg::kAddId);
    }

    // Saves, and waits for the uploads and fetches of the save to end.
    static void Save(CPhotoAlbumDlg& dialog) {
        // Button 1 is the one that saves.
        ClickEnabled(&dialog, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.IsUploadingPhotos(); }, 60000));
    }

    static QStringList Notes(const CPhotoListBox& photos) {
        QStringList notes;
        for (int row = 0; row < photos.count(); ++row) {
            notes.append(photos.Note(row));
        }
        return notes;
    }

    // The album row keeps its photos in one column, as names joined by "|" in line order.
    std::u16string StoredNames() const { return StoredNode(album_).GetString(u"filename"); }

    TemporaryFolder folder_;
    std::optional<FtpTestServer> ftp_;
    int live_ = 0;
    int album_ = 0;
};

TEST_F(PhotoUploadTest, SaveUploadsTheAddedPicturesAndShowsThemAsTheSiteServesThem) {
    QStringList names;
    // Two digits give p00.png to p19.png, whose alphabetical order is also their numeric order.
    // The comparison of the folder's content at the end goes by position, and an unpadded p2.png
    // would sort after p19.png.
    for (int photo = 0; photo < 20; ++photo) {
        names.append(QString("p%1.png").arg(photo, 2, 10, QChar('0')));
    }
    const QStringList files = LocalPictures(names);
    auto dialog = OpenAlbum();
    AddFiles(*dialog, files);
    Save(*dialog);

    // Everything went through: the editor closed as saved.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(StoredNames(), ToU16(names.join('|')));
    const CPhotoListBox& photos = *dialog->Photos();
    for (int row = 0; row < names.size(); ++row) {
        SCOPED_TRACE(names[row].toStdString());
        EXPECT_EQ(ReadFile(OnSite(names[row])), ReadFile(files[row].toStdString()));
        EXPECT_EQ(photos.Note(row), QStringLiteral("已上传"));
        EXPECT_TRUE(IsFourBlockThumbnail(photos.Thumbnails().At(photos.ImageIndex(row))));
    }
    // The thumbnails came from the site.
    std::vector<std::string> fetched;
    // The thumbnail alone would not show where it came from, so the requests received by the web
    // server are searched for one GET per photo.
    for (const HttpTestServer::Received& request : server_.Requests()) {
        fetched.push_back(request.request_line);
    }
    for (const QString& name : names) {
        EXPECT_NE(std::find(fetched.begin(), fetched.end(),
                            "GET /photo/images/live/2005/" + name.toStdString() + " HTTP/1.1"),
                  fetched.end())
            << name.toStdString();
    }
    std::vector<std::string> expected;
    for (const QString& name : names) {
        expected.push_back(name.toStdString());
    }
    // Comparing the complete list also shows that no temporary upload file was left beside the
    // photos.
    EXPECT_EQ(FilesBelow(OnSite("").parent_path()), expected);
}

// The four files cover three cases: same.png is on the site with equal content, other.png and
// third.png are there with different content, and new.png is not there. Only the middle two belong
// in the question.
TEST_F(PhotoUploadTest, TheSameFileIsSkippedAndDifferentOnesAreAskedAboutOnce) {
    const QStringList files = LocalPictures({"same.png", "other.png", "third.png", "new.png"});
    WriteFile(OnSite("same.png"), ReadFile(files[0].toStdString()));
    WriteFile(OnSite("other.png"), "another picture");
    WriteFile(OnSite("third.png"), "a third picture");
    auto dialog = OpenAlbum();
    AddFiles(*dialog, files);
    // The answer has to be in the script before the save, since the question comes up while the
    // save is running. This one answer covers both differing files.
    CMessageScript::Answer(MessageAnswer::kYes);
    Save(*dialog);

    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    const QString question = CMessageScript::Shown()[0].text;
    EXPECT_TRUE(question.contains("other.png\r\nthird.png")) << question.toStdString();
    EXPECT_FALSE(question.contains("same.png"));
    EXPECT_FALSE(question.contains("new.png"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    for (const QString& file : files) {
        // After a yes, all four match their local files: one was left alone, two were replaced and
        // one was new.
        EXPECT_EQ(ReadFile(OnSite(QFileInfo(file).fileName())), ReadFile(file.toStdString()));
    }
    EXPECT_EQ(dialog->Photos()->Note(0), QStringLiteral("网站上已有相同的文件"));
}

// A no holds back only the differing file. new.png of the same batch is still sent, and both names
// are stored in the album.
TEST_F(PhotoUploadTest, DifferentFilesAreKeptWhenTheOperatorSaysNo) {
    const QStringList files = LocalPictures({"other.png", "new.png"});
    WriteFile(OnSite("other.png"), "another picture");
    auto dialog = OpenAlbum();
    AddFiles(*dialog, files);
    CMessageScript::Answer(MessageAnswer::kNo);
    Save(*dialog);

    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(ReadFile(OnSite("other.png")), "another picture");
    EXPECT_EQ(ReadFile(OnSite("new.png")), ReadFile(files[1].toStdString()));
    EXPECT_EQ(dialog->Photos()->Note(0), QStringLiteral("未上传：网站上已有内容不同的同名文件"));
    EXPECT_EQ(StoredNames(), u"other.png|new.png");
}

TEST_F(PhotoUploadTest, AWrongPasswordFailsEveryFileButTheAlbumIsSaved) {
    // Restarts the server with the wrong password in the settings, before the editor is opened.
    StartFtp({}, "wrong password");
    const QStringList files = LocalPictures({"a.png", "b.png"});
    auto dialog = OpenAlbum();
    AddFiles(*dialog, files);
    Save(*dialog);

    // The names are stored although nothing reached the site; the editor stays open on them.
    EXPECT_EQ(StoredNames(), u"a.png|b.png");
    EXPECT_EQ(StoredNode(album_).GetInt(u"childcount"), 2);
    EXPECT_TRUE(dialog->isVisible());
    const QString refused = QStringLiteral("上传失败：服务器拒绝登录（帐号、口令或密钥不对）");
    EXPECT_EQ(Notes(*dialog->Photos()), (QStringList{refused, refused}));
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_TRUE(CMessageScript::Shown()[0].text.startsWith(QStringLiteral("有 2 张照片没有上传")));
    EXPECT_TRUE(FilesBelow(Site()).empty());
    // Closing now keeps the saved album.
    dialog->reject();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(PhotoUploadTest, ASaveAgainSendsOnlyWhatFailed) {
    const QStringList files = LocalPictures({"a.png", "b.png", "c.png"});
    auto dialog = OpenAlbum();
    AddFiles(*dialog, files);
    // b.png cannot be read when the save sends it.
    std::filesystem::rename(files[1].toStdString(), files[1].toStdString() + ".away");
    Save(*dialog);
    const CPhotoListBox& photos = *dialog->Photos();
    EXPECT_EQ(Notes(photos),
              (QStringList{QStringLiteral("已上传"), QStringLiteral("上传失败：无法读取本地文件"),
                           QStringLiteral("已上传")}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(StoredNames(), u"a.png|b.png|c.png");
    // Kept to prove below that the second save did not write a.png again. Its content would be the
    // same either way, so only the time can tell.
    const auto a_written = std::filesystem::last_write_time(OnSite("a.png"));

    std::filesystem::rename(files[1].toStdString() + ".away", files[1].toStdString());
    // The failed first save has shown a message. Clearing it lets the check after the second save
    // see new messages only.
    CMessageScript::Shown().clear();
    Save(*dialog);
    EXPECT_TRUE(CMessageScript::Shown().empty());
    EXPECT_EQ(photos.Note(1), QStringLiteral("已上传"));
    EXPECT_EQ(ReadFile(OnSite("b.png")), ReadFile(files[1].toStdString()));
    EXPECT_EQ(std::filesystem::last_write_time(OnSite("a.png")), a_written);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(PhotoUploadTest, AFolderThatMayNotBeWrittenIsNamedOnItsLines) {
    // The folder is made first so that the upload meets an existing folder it may not write to.
    std::filesystem::create_directories(OnSite("").parent_path());
    StartFtp({"site/photo/images/live/2005"});
    auto dialog = OpenAlbum();
    AddFiles(*dialog, LocalPictures({"a.png", "b.png"}));
    Save(*dialog);
    const QString refused = QStringLiteral("上传失败：网站上没有该文件夹且无法建立，或不允许写入");
    EXPECT_EQ(Notes(*dialog->Photos()), (QStringList{refused, refused}));
    EXPECT_EQ(StoredNames(), u"a.png|b.png");
    // The album folder exists at this point, so this list holds files only and leaves folders out.
    EXPECT_TRUE(FilesBelow(Site()).empty());
}

TEST_F(PhotoUploadTest, StopLeavesNothingUnderThePhotosNameAndSaysSoOnItsLine) {
    // The throttle slows the transfer enough for the stop to land in the middle of it.
    StartFtp({}, "pass-word", 200000);
    const std::filesystem::path big = folder_.Path() / "local" / "big.png";
    WriteFile(big, FourBlockPicture().toStdString() + RandomBytes(2000000, 5));
    auto dialog = OpenAlbum();
    AddFiles(*dialog, {QString::fromStdString(big.string())});
    // The upload button works on the selected lines, unlike a save, so the line is selected first.
    dialog->Photos()->item(0)->setSelected(true);
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kUploadId);
    EXPECT_EQ(FindControl<QPushButton>(dialog.get(), CPhotoAlbumDlg::kStopId)->text(),
              QStringLiteral("停止上传"));
    // While a transfer runs, its data is in a file with this prefix before the photo's name. The
    // real name is not used until the transfer is complete.
    const std::filesystem::path partial = OnSite(".venlora-upload-big.png");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::error_code error;
            // On failure file_size returns the largest possible value, which is also greater than
            // 100000. Without the check of the error, a file that does not exist yet would end the
            // wait at once.
            return std::filesystem::file_size(partial, error) > 100000 && !error;
        },
        20000));
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kStopId);
    // Checked without waiting: the editor counts as stopped as soon as the click returns, while
    // the partial file on the server may disappear a little later.
    EXPECT_FALSE(dialog->IsUploadingPhotos());
    EXPECT_EQ(dialog->Photos()->Note(0), QStringLiteral("未上传（上传已停止）"));
    EXPECT_TRUE(Enabled(dialog.get(), 1));
    // The stopped transfer removes what it left behind.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FilesBelow(Site()).empty(); }, 10000))
        << FilesBelow(Site()).front();
}

// A photo sent before the stop is on the site: its line says so, not that it is being fetched.
TEST_F(PhotoUploadTest, StopAfterAPhotoWasSentSaysThatOneIsOnTheSite) {
    StartFtp({}, "pass-word", 200000);
    const QStringList small = LocalPictures({"small.png"});
    const std::filesystem::path big = folder_.Path() / "local" / "big.png";
    WriteFile(big, FourBlockPicture().toStdString() + RandomBytes(2000000, 6));
    auto dialog = OpenAlbum();
    // The small photo goes first, so a growing partial file of the big one means that the small
    // one has been sent.
    AddFiles(*dialog, {small[0], QString::fromStdString(big.string())});
    dialog->Photos()->selectAll();
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kUploadId);
    const std::filesystem::path partial = OnSite(".venlora-upload-big.png");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::error_code error;
            return std::filesystem::file_size(partial, error) > 100000 && !error;
        },
        20000));
    // The first photo's result has reached the editor.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->Photos()->Note(0) != QStringLiteral("正在上传…"); }, 10000));
    // By now the first line has its result and the big file, a little over 2000000 bytes, is still
    // under way, so the stop divides the batch between a sent photo and an unsent one.
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kStopId);
    EXPECT_FALSE(dialog->IsUploadingPhotos());
    EXPECT_EQ(Notes(*dialog->Photos()),
              (QStringList{QStringLiteral("已上传"), QStringLiteral("未上传（上传已停止）")}));
    EXPECT_EQ(ReadFile(OnSite("small.png")), ReadFile(small[0].toStdString()));
    // Nothing changes the lines afterwards.
    QTest::qWait(300);
    // The wait before this ran the event loop, so a late result would have reached the line by
    // now.
    EXPECT_EQ(dialog->Photos()->Note(0), QStringLiteral("已上传"));
}

// A stored category or album folder that would lead out of the site's upload root: the save
// keeps the album's names, and the upload refuses its photos naming the album and the folder,
// with nothing written or made on the server.
TEST_F(PhotoUploadTest, AFolderLeadingOutOfTheRootRefusesTheUploadNamingTheAlbum) {
    // The part is the label the message uses for the offending folder, either the album path or
    // the category path. The value is the folder as it was stored: "%2e%2e" is refused as a form
    // of ".." but is quoted undecoded.
    struct Case {
        std::u16string category_path;
        std::u16string album_path;
        QString part;
        QString value;
    };
    const Case cases[] = {
        {u"live", u"../../../../escape", QStringLiteral("专辑路径"),
         QStringLiteral("../../../../escape")},
        {u"live", u"..", QStringLiteral("专辑路径"), QStringLiteral("..")},
        {u"live", u"%2e%2e", QStringLiteral("专辑路径"), QStringLiteral("%2e%2e")},
        {u"..", u"2005", QStringLiteral("栏目路径"), QStringLiteral("..")},
        {u"", u"2005", QStringLiteral("栏目路径"), QString()},
        {u"a\\..", u"2005", QStringLiteral("栏目路径"), QStringLiteral("a\\..")},
    };
    const QStringList files = LocalPictures({"a.png", "b.png"});
    for (const Case& test : cases) {
        SCOPED_TRACE(ToUtf8(test.category_path + u" " + test.album_path));
        // Messages pile up across the cases, and each case expects exactly one.
        CMessageScript::Shown().clear();
        const int category = AddNode({.name = u"栏目", .filepath = test.category_path});
        const int album =
            AddNode({.pid = category, .type = u"2", .name = u"首场", .filepath = test.album_path});
        // Built directly because OpenAlbum() is tied to the fixture's own album and category.
        auto dialog = std::make_unique<CPhotoAlbumDlg>(album, category);
        dialog->show();
        AddFiles(*dialog, files);
        Save(*dialog);

        EXPECT_EQ(StoredNode(album).GetString(u"filename"), u"a.png|b.png");
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(Messages().size(), 1);
        const QString message = Messages()[0];
        // For the album folder ".." the message starts with 专辑“首场”的照片没有上传：专辑路径“..”. Only the start
        // is compared, so the text after it may vary.
        EXPECT_TRUE(message.startsWith(QStringLiteral("专辑“首场”的照片没有上传：") + test.part +
                                       QStringLiteral("“") + test.value + QStringLiteral("”")))
            << message.toStdString();
        const QString refused =
            QStringLiteral("上传失败：文件夹名或文件名会指向网站上传目录以外的位置");
        EXPECT_EQ(Notes(*dialog->Photos()), (QStringList{refused, refused}));
        // Nothing reached the server, inside the root or outside it.
        EXPECT_TRUE(FilesBelow(Home()).empty()) << FilesBelow(Home()).front();
        // From photo/images/live, four steps up pass images, photo and site and end in Home(), so
        // "../../../../escape" would be this path. It is checked separately because an empty
        // folder would not appear in the list of files.
        EXPECT_FALSE(std::filesystem::exists(Home() / "escape"));
        dialog->reject();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

TEST_F(PhotoUploadTest, UploadingAStoredNameAsksForItsFileAndRenamesOnlyWhenConfirmed) {
    // The names go straight into the row before the editor opens. Neither file is on the site, so
    // fetching fails and the lines ask for an upload.
    ASSERT_TRUE(Db().Execute(SqlFormat(u"update photo set filename='gone.png|kept.png' where id=%d",
                                       {std::int64_t{album_}})));
    const QStringList files = LocalPictures({"gone.png", "renamed.png"});
    auto dialog = OpenAlbum();
    CPhotoListBox& photos = *dialog->Photos();
    ASSERT_EQ(photos.Note(0), QStringLiteral("照片下载失败，请上传！"));

    photos.item(0)->setSelected(true);
    photos.item(1)->setSelected(true);
    // Each selected line without a known local file asks once and takes the next answer. The first
    // line gets a file of its own name and needs no question, while the second is offered
    // renamed.png for kept.png.
    QStringList answers = {files[0], files[1]};
    dialog->SetFileDialog(
        [&answers](QWidget*, const QStringList&) { return QStringList{answers.takeFirst()}; });
    // The second line's file has another name: the operator refuses the rename first.
    CMessageScript::Answer(MessageAnswer::kNo);
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kUploadId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsUploadingPhotos(); }, 30000));
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_TRUE(CMessageScript::Shown()[0].text.contains("renamed.png"));
    EXPECT_EQ(photos.Note(0), QStringLiteral("已上传"));
    EXPECT_TRUE(IsFourBlockThumbnail(photos.Thumbnails().At(photos.ImageIndex(0))));
    EXPECT_EQ(photos.Name(1), QStringLiteral("kept.png"));
    // Refusing the rename skips the upload of that line, so the site has neither the old name nor
    // the new one.
    EXPECT_FALSE(std::filesystem::exists(OnSite("kept.png")));
    EXPECT_FALSE(std::filesystem::exists(OnSite("renamed.png")));

    // Only the refused line is selected for the second attempt, so the first one is not asked for
    // a file again.
    photos.clearSelection();
    photos.item(1)->setSelected(true);
    // The replaced file dialog holds a reference to this list, so assigning to it supplies the
    // next choice without installing another function.
    answers = {files[1]};
    CMessageScript::Answer(MessageAnswer::kYes);
    ClickEnabled(dialog.get(), CPhotoAlbumDlg::kUploadId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->IsUploadingPhotos(); }, 30000));
    EXPECT_EQ(photos.Name(1), QStringLiteral("renamed.png"));
    EXPECT_EQ(ReadFile(OnSite("renamed.png")), ReadFile(files[1].toStdString()));
    // The rename is the operator's edit: saving stores it.
    ClickEnabled(dialog.get(), 1);
    // Nothing is left to upload, so the stored names are checked right after the click.
    EXPECT_EQ(StoredNames(), u"gone.png|renamed.png");
}

TEST_F(PhotoUploadTest, TheUploadButtonSaysWhatIsMissing) {
    {
        // The block closes this editor before the rights change. Each state of the button is read
        // from an editor opened after the change.
        auto dialog = OpenAlbum();
        EXPECT_TRUE(Enabled(dialog.get(), CPhotoAlbumDlg::kUploadId));
    }
    GiveOperatorPower(kRightNews);
    {
        auto dialog = OpenAlbum();
        EXPECT_FALSE(Enabled(dialog.get(), CPhotoAlbumDlg::kUploadId));
        EXPECT_EQ(FindControl(dialog.get(), CPhotoAlbumDlg::kUploadId)->toolTip(),
                  QStringLiteral("没有照片管理权限，不能上传照片。"));
    }
    GiveOperatorPower(kRightPhotos);
    ASSERT_TRUE(CSettings().WriteText(CUploadPlace::kAddressSetting, u""));
    auto dialog = OpenAlbum();
    EXPECT_FALSE(Enabled(dialog.get(), CPhotoAlbumDlg::kUploadId));
    EXPECT_TRUE(FindControl(dialog.get(), CPhotoAlbumDlg::kUploadId)
                    ->toolTip()
                    .contains(QStringLiteral("SiteUploadAddress")));
    // Without an upload place a save only stores the names, as before.
    AddFiles(*dialog, LocalPictures({"a.png"}));
    // Clicked directly rather than through Save(), as there is no upload to wait for.
    ClickEnabled(dialog.get(), 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(StoredNames(), u"a.png");
    EXPECT_TRUE(FilesBelow(Site()).empty());
}

TEST_F(PhotoUploadTest, OverSftpAnUnknownHostKeyIsAskedWithItsFingerprintAndThePhotosServed) {
    TestSshServer ssh;
    ASSERT_TRUE(ssh.Start()) << ssh.Log();
    // The space in the folder name is deliberate: it must appear as "%20" in the address, so this
    // path also exercises the encoding and decoding of the URL.
    const std::filesystem::path root = folder_.Path() / "sftp site";
    std::filesystem::create_directories(root / "photo" / "images");
    // Replaces the folder that SetUp gave the web server, so the thumbnails now come from what the
    // SFTP upload wrote.
    server_.ServeFolder("/photo/images/", root / "photo" / "images");
    // An SSH configuration of the test's own with a Host alias; no key of the host known yet.
    const std::filesystem::path config = folder_.Path() / "ssh_config";
    const std::filesystem::path known_hosts = folder_.Path() / "known_hosts";
    // The stream is a temporary that ends with this statement, so the file is written out and
    // closed before anything reads it.
    std::ofstream(config) << "Host sitehost\n  HostName " << ssh.Host() << "\n  Port " << ssh.Port()
                          << "\n  User " << ssh.User() << "\n  IdentityFile "
                          << ssh.ClientKeyFile().string() << "\n  UserKnownHostsFile "
                          << known_hosts.string() << "\n";
    CSshHostConfig::SetConfigFile(config.string());
    // Keeps an SSH agent running on the machine out of the login, which leaves the key file named
    // in the configuration.
    const ScopedEnvironment no_agent("SSH_AUTH_SOCK", "");
    CSettings settings;
    ASSERT_TRUE(settings.WriteText(CUploadPlace::kAddressSetting,
                                   u"sftp://sitehost" + EncodeUrlPath(FromNarrow(root.string()))));
    // These two replace the FTP account and password that SetUp stored. The user and the key file
    // come from the Host entry.
    ASSERT_TRUE(settings.WriteText(CUploadPlace::kAccountSetting, u""));
    ASSERT_TRUE(settings.WriteText(CUploadPlace::kPasswordSetting, u""));

    const QStringList files = LocalPictures({"a.png", "b.png", "c.png"});
    auto dialog = OpenAlbum();
    AddFiles(*dialog, files);
    CMessageScript::Answer(MessageAnswer::kYes);
    Save(*dialog);
    // The configuration path is a static setting and would outlive the test. It is put back before
    // the assertions below, since a failing one leaves the test at once.
    CSshHostConfig::SetConfigFile({});

    // One question for the batch, naming the server and the key's fingerprint.
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    const QString question = CMessageScript::Shown()[0].text;
    EXPECT_TRUE(question.contains(QString::fromStdString(ssh.HostKeyFingerprint())))
        << question.toStdString();
    // The address in the settings has only the alias sitehost. The question shows the host and
    // port that the configuration resolves it to.
    EXPECT_TRUE(question.contains(QString("127.0.0.1:%1").arg(ssh.Port())));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const CPhotoListBox& photos = *dialog->Photos();
    for (int row = 0; row < files.size(); ++row) {
        const std::string name = QFileInfo(files[row]).fileName().toStdString();
        EXPECT_EQ(ReadFile(root / "photo" / "images" / "live" / "2005" / name),
                  ReadFile(files[row].toStdString()));
        EXPECT_EQ(photos.Note(row), QStringLiteral("已上传"));
        EXPECT_TRUE(IsFourBlockThumbnail(photos.Thumbnails().At(photos.ImageIndex(row))));
    }
}

}  // namespace
