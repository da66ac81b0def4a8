/*
 * Runs the photo management view against a small tree of categories and albums in the database,
 * clicking its buttons and checking the tree, the album list and the stored rows. Selecting a
 * category fills the list with its albums, and the selection also decides which buttons are
 * enabled and where new entries go. Editors open modally from within a click, so a test queues
 * what to do in the dialog before it clicks. Nodes added straight to the database stay unknown to
 * the tree until it is refreshed, which some tests use on purpose.
 */
#include <QTreeWidgetItem>

#include "photos/gallery_tree_widget.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "photos/photo_list_box.h"
#include "photos/photo_view.h"
#include "photos_gui_test.h"

namespace {

// The tree holds two top-level categories. live_ has the sub-category tour_ and one album, and
// daily_ has two albums and no sub-category. Tests count on these numbers, so a node added here
// changes their expectations.
class PhotoViewTest : public PhotosGuiTest {
  protected:
    // The nodes are stored before the view opens, so its first fill already finds them.
    void SetUp() override {
        PhotosGuiTest::SetUp();
        live_ = AddNode({.name = u"演唱会", .filepath = u"live"});
        tour_ = AddNode({.pid = live_, .name = u"2005巡演", .filepath = u"tour"});
        daily_ = AddNode({.name = u"日常", .filepath = u"daily"});
        // No node has the id 999, so this category has no parent to hang from. The tree is
        // expected to leave it out.
        AddNode({.pid = 999, .name = u"无主栏目"});
        first_album_ = AddNode({.pid = daily_,
                                .type = u"2",
                                .name = u"春天",
                                .filepath = u"spring",
                                .filename = u"a.jpg|b.jpg",
                                .childcount = 2});
        AddNode(
            {.pid = daily_, .type = u"2", .name = u"夏天", .filepath = u"summer", .childcount = 0});
        AddNode({.pid = live_, .type = u"2", .name = u"首场", .filepath = u"first"});
        opened_ = Open(CPhotoView::kCommand);
        // view_ only points into the object that opened_ owns, so it is valid just as long as
        // opened_ is.
        view_ = qobject_cast<CPhotoView*>(opened_.get());
        ASSERT_TRUE(view_ != nullptr);
    }

    CGalleryTreeWidget* Tree() const { return view_->Tree(); }
    QTreeWidgetItem* Node(int id) const { return Tree()->FindNode(id); }
    // Waits for the album list to fill, so the caller can read the list right away. The item is
    // looked up by id on each call, because a refresh builds new items.
    void Select(int id) const {
        Tree()->setCurrentItem(Node(id));
        WaitForFill(view_);
    }
    QStringList Albums(int column = 0) const { return Column(view_->List(), column); }
    // Direct children only, in the order in which the tree shows them.
    static QStringList Children(const QTreeWidgetItem* node) {
        QStringList names;
        for (int i = 0; i < node->childCount(); ++i) {
            names.append(node->child(i)->text(0));
        }
        return names;
    }
    // Double-clicks a node: on its label, or at the far right of its line.
    void DoubleClick(int id, bool on_label) const {
        // The click goes to the viewport, which is the widget that receives the mouse in a
        // scrolling view. Three pixels in from the item's left edge is on the label, and three
        // pixels in from the viewport's right edge is past the end of it.
        const QRect line = Tree()->visualItemRect(Node(id));
        const QPoint at = on_label ? QPoint(line.left() + 3, line.center().y())
                                   : QPoint(Tree()->viewport()->width() - 3, line.center().y());
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    }

    // Returns -1 when the query yields no row, so a failure cannot be taken for an empty table.
    static int StoredNodes() {
        CRecord row;
        CDbResult result = Db().Query(u"select count(*) as n from photo");
        return result.FillNext(row) ? row.GetInt(u"n") : -1;
    }

    int live_ = 0;
    int tour_ = 0;
    int daily_ = 0;
    int first_album_ = 0;
    std::unique_ptr<CManageView> opened_;
    CPhotoView* view_ = nullptr;
};

TEST_F(PhotoViewTest, OpensWithTheTreeAndAnEmptyAlbumList) {
    EXPECT_EQ(view_->Title(), QStringLiteral("照片"));
    EXPECT_EQ(Titles(view_->List()), (QStringList{"名称", "图片数量", "路径", "文件名"}));
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(Tree()->Root()->text(0), QStringLiteral("所有栏目"));
    // The category with the missing parent does not appear, and neither do albums, which belong to
    // the list.
    EXPECT_EQ(Children(Tree()->Root()), (QStringList{"演唱会", "日常"}));
    EXPECT_EQ(Children(Node(live_)), QStringList{"2005巡演"});
    EXPECT_TRUE(Albums().isEmpty());
    for (const int id :
         {CPhotoView::kDeleteCategoryId, CPhotoView::kNewAlbumId, CPhotoView::kDeleteAlbumId}) {
        EXPECT_FALSE(Enabled(view_, id)) << id;
    }
    EXPECT_TRUE(Enabled(view_, CPhotoView::kNewCategoryId));
}

TEST_F(PhotoViewTest, SelectingACategoryListsItsAlbumsAndTheRootEmptiesTheList) {
    Select(daily_);
    EXPECT_EQ(Albums(), (QStringList{"春天", "夏天"}));
    // The number comes from the stored childcount, which the fixture sets to 2 and 0.
    EXPECT_EQ(Albums(1), (QStringList{"2", "0"}));
    EXPECT_EQ(Albums(2), (QStringList{"spring", "summer"}));
    EXPECT_EQ(Albums(3), (QStringList{"a.jpg|b.jpg", ""}));
    // Each line carries its album's id, and that id is how a line is traced back to its row.
    EXPECT_EQ(view_->List()->Lines().ItemData(0), first_album_);
    EXPECT_TRUE(Enabled(view_, CPhotoView::kDeleteCategoryId)) << "albums do not count as children";
    EXPECT_TRUE(Enabled(view_, CPhotoView::kNewAlbumId));
    // Deleting an album needs a selected line as well as a selected category. Moving to another
    // category drops the line selection and disables the button again, as checked further down.
    EXPECT_FALSE(Enabled(view_, CPhotoView::kDeleteAlbumId));
    view_->List()->SelectRow(1);
    EXPECT_TRUE(Enabled(view_, CPhotoView::kDeleteAlbumId));

    // A category with sub-categories can be asked to go: the refusal names what it holds.
    Select(live_);
    EXPECT_EQ(Albums(), QStringList{"首场"});
    EXPECT_TRUE(Enabled(view_, CPhotoView::kDeleteCategoryId));
    EXPECT_TRUE(Enabled(view_, CPhotoView::kNewAlbumId));
    EXPECT_FALSE(Enabled(view_, CPhotoView::kDeleteAlbumId));

    // The root has no albums to load, so the list is checked without waiting for a fill.
    Tree()->setCurrentItem(Tree()->Root());
    EXPECT_TRUE(Albums().isEmpty());
    EXPECT_FALSE(Enabled(view_, CPhotoView::kDeleteCategoryId));
    EXPECT_FALSE(Enabled(view_, CPhotoView::kNewAlbumId));
}

TEST_F(PhotoViewTest, RefreshEmptiesTheListAndRebuildsTheTree) {
    Select(daily_);
    ASSERT_EQ(Albums().size(), 2);
    AddNode({.pid = daily_, .name = u"新栏目"});
    // Button 1009 refreshes the view. Until it is clicked, the category added above exists in the
    // database only.
    Click(view_, 1009);
    EXPECT_TRUE(Albums().isEmpty());
    EXPECT_EQ(Children(Node(daily_)), QStringList{"新栏目"});
    // Rebuilding the tree loses the selection, and without a category there is nowhere to put an
    // album.
    EXPECT_FALSE(Enabled(view_, CPhotoView::kNewAlbumId));
    Select(daily_);
    EXPECT_EQ(Albums().size(), 2);
}

TEST_F(PhotoViewTest, NewSubCategoriesGoUnderTheSelectedNode) {
    // With the root selected the category goes to the top level.
    Tree()->setCurrentItem(Tree()->Root());
    // Queued before the click, because the click does not return until the dialog has closed. Each
    // queued function serves one dialog.
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("照片栏目信息"));
        EXPECT_EQ(EditText(&dialog, CPhotoCategoryDlg::kParentId), QStringLiteral("无父栏目"));
        SetEditText(&dialog, CPhotoCategoryDlg::kNameId, QStringLiteral("写真"));
        SetEditText(&dialog, CPhotoCategoryDlg::kPathId, QStringLiteral("photo's"));
        SetEditText(&dialog, CPhotoCategoryDlg::kHandlerId, QStringLiteral("list.php"));
        SetEditText(&dialog, CPhotoCategoryDlg::kDateId, QStringLiteral("2005-06"));
        SetEditText(&dialog, CPhotoCategoryDlg::kCopyrightId, QStringLiteral("© Zavu\n\\all"));
        Click(&dialog, 1);
    });
    Click(view_, CPhotoView::kNewCategoryId);
    ASSERT_EQ(Children(Tree()->Root()), (QStringList{"演唱会", "日常", "写真"}));
    // The root had two children, so the new category is the third, at index 2.
    QTreeWidgetItem* added = Tree()->Root()->child(2);
    EXPECT_EQ(Tree()->SelectedNode(), added);
    const int id = CGalleryTreeWidget::NodeId(added);
    const CRecord stored = StoredNode(id);
    // The root is not a row of its own: a parent id of 0 marks a top-level category.
    EXPECT_EQ(stored.GetInt(u"pid"), 0);
    EXPECT_EQ(stored.GetString(u"type"), u"1");
    EXPECT_EQ(stored.GetString(u"filepath"), u"photo's");
    EXPECT_EQ(stored.GetString(u"filename"), u"list.php");
    EXPECT_EQ(stored.GetString(u"date"), u"2005-06");
    // The line break typed as "\n" is stored as "\r\n", while the backslash stays a single one.
    EXPECT_EQ(stored.GetString(u"copyright"), u"© Zavu\r\n\\all");
    // The new node is selected: its (empty) album list shows and albums may be added.
    EXPECT_TRUE(Enabled(view_, CPhotoView::kNewAlbumId));

    // Under a category: the editor names the parent.
    Select(tour_);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(EditText(&dialog, CPhotoCategoryDlg::kParentId), QStringLiteral("2005巡演"));
        SetEditText(&dialog, CPhotoCategoryDlg::kNameId, QStringLiteral("上海站"));
        SetEditText(&dialog, CPhotoCategoryDlg::kPathId, QStringLiteral("shanghai"));
        Click(&dialog, 1);
    });
    Click(view_, CPhotoView::kNewCategoryId);
    ASSERT_EQ(Children(Node(tour_)), QStringList{"上海站"});
    // The parent is opened so that the new category, which is now selected, can be seen.
    EXPECT_TRUE(Node(tour_)->isExpanded());
    const int shanghai = CGalleryTreeWidget::NodeId(Node(tour_)->child(0));
    EXPECT_EQ(StoredNode(shanghai).GetInt(u"pid"), tour_);
    EXPECT_EQ(Tree()->SelectedNode(), Node(shanghai));

    // Nothing selected: the root is the parent. Cancel adds nothing.
    Tree()->clearSelection();
    // Clearing the selection leaves Qt's current item where it was, on the category just added.
    // The editor must therefore take the parent from the selection and not from the current item.
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(EditText(&dialog, CPhotoCategoryDlg::kParentId), QStringLiteral("无父栏目"));
        Click(&dialog, 2);
    });
    Click(view_, CPhotoView::kNewCategoryId);
    // Two categories from the fixture and the one added above. The cancelled editor has added
    // none.
    EXPECT_EQ(Tree()->Root()->childCount(), 3);
}

TEST_F(PhotoViewTest, ARejectedSaveWarnsAndKeepsTheEditorOpen) {
    CModalRunner::Then([](QDialog& dialog) {
        // A name of 300 characters makes the save fail. The short name entered further down is
        // then saved from the same dialog, which shows that the failure did not close it.
        SetEditText(&dialog, CPhotoCategoryDlg::kNameId, QString(300, QChar(u'长')));
        SetEditText(&dialog, CPhotoCategoryDlg::kPathId, QStringLiteral("short"));
        Click(&dialog, 1);
        ASSERT_EQ(CMessageScript::Shown().size(), 1u);
        EXPECT_EQ(CMessageScript::Shown()[0].text,
                  QStringLiteral("更新照片栏目或专辑信息失败！请检查数据后重试。"));
        EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        SetEditText(&dialog, CPhotoCategoryDlg::kNameId, QStringLiteral("短名"));
        Click(&dialog, 1);
    });
    Click(view_, CPhotoView::kNewCategoryId);
    // One entry only: the rejected attempt left no node behind.
    EXPECT_EQ(Children(Tree()->Root()), (QStringList{"演唱会", "日常", "短名"}));
}

TEST_F(PhotoViewTest, DoubleClickingACategoryLabelEditsIt) {
    CModalRunner::Then([this](QDialog& dialog) {
        EXPECT_EQ(EditText(&dialog, CPhotoCategoryDlg::kParentId), QStringLiteral("演唱会"));
        EXPECT_EQ(EditText(&dialog, CPhotoCategoryDlg::kNameId), QStringLiteral("2005巡演"));
        EXPECT_EQ(EditText(&dialog, CPhotoCategoryDlg::kPathId), QStringLiteral("tour"));
        SetEditText(&dialog, CPhotoCategoryDlg::kNameId, QStringLiteral("2005年巡演"));
        Click(&dialog, 1);
        // The dialog still exists inside this function even after its save button was clicked, so
        // its parent can still be read.
        EXPECT_EQ(qobject_cast<CPhotoCategoryDlg*>(&dialog)->ParentId(), live_);
    });
    DoubleClick(tour_, true);
    EXPECT_EQ(Node(tour_)->text(0), QStringLiteral("2005年巡演"));
    const CRecord stored = StoredNode(tour_);
    // The editor changes the name only. Writing the row back must not move the category to the top
    // level or change its type.
    EXPECT_EQ(stored.GetInt(u"pid"), live_) << "the parent stays";
    EXPECT_EQ(stored.GetString(u"type"), u"1");

    // The root and the blank part of a line open nothing (the script has no dialog left).
    DoubleClick(0, true);
    // This click lands to the right of the label, on the same line.
    DoubleClick(daily_, false);
}

TEST_F(PhotoViewTest, ACategoryThatStillHoldsSomethingIsRefusedNamingHowMuch) {
    // Added behind the view's back: the count comes from the server, not from the tree.
    AddNode({.pid = tour_, .type = u"2", .name = u"后来的专辑", .filepath = u"later"});
    // The category is given as a pointer to the fixture's member, and the case reads the id
    // through it when it runs.
    struct Case {
        int* category;
        QString message;
    };
    // Only direct children count. live_ holds tour_ and one album, so its message says 1 and 1,
    // although tour_ has an album too. The 1 for tour_ is the album added above, which the view
    // has not loaded.
    const Case cases[] = {
        {&daily_, QStringLiteral("照片栏目“日常”中还有0个子栏目和2个专辑，不能删除。"
                                 "请先移走或删除其中的栏目和专辑。")},
        {&live_, QStringLiteral("照片栏目“演唱会”中还有1个子栏目和1个专辑，不能删除。"
                                "请先移走或删除其中的栏目和专辑。")},
        {&tour_, QStringLiteral("照片栏目“2005巡演”中还有0个子栏目和1个专辑，不能删除。"
                                "请先移走或删除其中的栏目和专辑。")},
    };
    // Taken after the extra album was added, so that row is part of the number compared at the
    // end.
    const int stored = StoredNodes();
    for (const Case& c : cases) {
        CMessageScript::Shown().clear();
        Select(*c.category);
        // Were a question asked instead, this answer would delete the category.
        CMessageScript::Answer(MessageAnswer::kYes);
        Click(view_, CPhotoView::kDeleteCategoryId);
        ASSERT_EQ(CMessageScript::Shown().size(), 1u) << c.message.toStdString();
        EXPECT_EQ(CMessageScript::Shown()[0].text, c.message);
        EXPECT_EQ(CMessageScript::Shown()[0].buttons, MessageButtons::kOk);
        EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kWarning);
        // A refusal must leave the node in the tree as well as the row in the database.
        EXPECT_TRUE(Node(*c.category) != nullptr);
    }
    EXPECT_EQ(StoredNodes(), stored);
}

TEST_F(PhotoViewTest, AnEmptyCategoryIsDeletedAfterTheQuestionNamingIt) {
    const int empty = AddNode({.pid = daily_, .name = u"空栏目", .filepath = u"empty"});
    // Without this refresh the tree has no item for the new category, and it could not be
    // selected.
    ClickEnabled(view_, 1009);
    Select(empty);
    // The no comes first and must leave everything in place, so the same selected category can be
    // used for the yes.
    CMessageScript::Answer(MessageAnswer::kNo);
    Click(view_, CPhotoView::kDeleteCategoryId);
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("您确认要删除照片栏目：空栏目 吗？"));
    EXPECT_EQ(CMessageScript::Shown()[0].icon, MessageIcon::kQuestion);
    EXPECT_TRUE(Node(empty) != nullptr);

    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_, CPhotoView::kDeleteCategoryId);
    EXPECT_EQ(Node(empty), nullptr);
    EXPECT_EQ(Children(Node(daily_)), QStringList{});
    // A record without columns means that no row with this id was found.
    EXPECT_TRUE(StoredNode(empty).Columns().empty());
}

TEST_F(PhotoViewTest, AlbumsAreAddedEditedAndDeletedInTheList) {
    // The path is the category's folder, the album's folder and the photo's name. It gives the
    // album editor opened later in this test an answer for a.jpg, though one with an empty body.
    server_.Route("/photo/images/daily/spring/a.jpg", HttpTestServer::Answer::Complete(200, ""));
    Select(daily_);
    CModalRunner::Then([](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("照片专辑信息"));
        EXPECT_EQ(EditText(&dialog, CPhotoAlbumDlg::kParentId), QStringLiteral("日常"));
        SetEditText(&dialog, CPhotoAlbumDlg::kNameId, QStringLiteral("秋天"));
        SetEditText(&dialog, CPhotoAlbumDlg::kPathId, QStringLiteral("autumn"));
        Click(&dialog, 1);
    });
    Click(view_, CPhotoView::kNewAlbumId);
    ASSERT_EQ(Albums(), (QStringList{"春天", "夏天", "秋天"}));
    // The new album is appended as the third line and selected.
    EXPECT_EQ(view_->List()->SelectedRows(), std::vector<int>{2});
    const int autumn = static_cast<int>(view_->List()->Lines().ItemData(2));
    CRecord stored = StoredNode(autumn);
    EXPECT_EQ(stored.GetString(u"type"), u"2");
    EXPECT_EQ(stored.GetInt(u"pid"), daily_);
    EXPECT_EQ(stored.GetInt(u"childcount"), 0);
    EXPECT_EQ(view_->List()->Lines().Cell(2, 1), QStringLiteral("0"));

    // Activating a line edits the album: removing a photo rewrites count and names.
    CModalRunner::Then([](QDialog& dialog) {
        // Activating a line opens the album editor, so the cast holds. It is needed to reach the
        // list of photos.
        auto& album = static_cast<CPhotoAlbumDlg&>(dialog);
        EXPECT_EQ(EditText(&dialog, CPhotoAlbumDlg::kCountId), QStringLiteral("2"));
        album.Photos()->setCurrentRow(0);
        Click(&dialog, CPhotoAlbumDlg::kRemoveId);
        Click(&dialog, 1);
    });
    emit view_->List()->RowActivated(0);
    EXPECT_EQ(view_->List()->Lines().Cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(view_->List()->Lines().Cell(0, 3), QStringLiteral("b.jpg"));

    // Deleting asks with the album's name, not its picture count.
    view_->List()->SelectRow(0);
    CMessageScript::Answer(MessageAnswer::kYes);
    Click(view_, CPhotoView::kDeleteAlbumId);
    // Adding and editing showed no message, so the question about deleting is the only one
    // recorded.
    ASSERT_EQ(CMessageScript::Shown().size(), 1u);
    EXPECT_EQ(CMessageScript::Shown()[0].text, QStringLiteral("您确认要删除照片专辑：春天 吗？"));
    EXPECT_EQ(Albums(), (QStringList{"夏天", "秋天"}));
    EXPECT_TRUE(StoredNode(first_album_).Columns().empty());
}

}  // namespace
