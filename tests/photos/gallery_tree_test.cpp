/*
 * Builds the gallery's category tree in memory from rows of the photo table and compares it as one
 * line of text. The walk goes level by level: the ids found on one level become the parent list of
 * the next load, until a load finds nothing. Build wraps the real loader to record those parent
 * lists and row counts, so the tests can check the number of statements as well as the shape.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "photos/gallery_tree.h"
#include "photos/photo_record.h"
#include "support/test_database.h"

namespace {

// A plain tree standing in for the view's tree control.
class MemoryTree : public CGalleryTree {
  public:
    // Nodes are owned by their parent through unique_ptr, so an item's address stays the same when
    // its parent's vector grows. That address is what the tree hands out as a Node.
    struct Item {
        std::u16string text;
        int id = 0;
        bool expanded = false;
        std::vector<std::unique_ptr<Item>> children;
    };

    // Destroys the items, so a Node obtained earlier must not be used afterwards.
    void RemoveAll() override { top_.children.clear(); }

    // A null parent means the top level. Any other parent must be a Node returned by this tree
    // since the last RemoveAll, because it is cast back to an Item without a check.
    Node InsertChild(Node parent, std::u16string_view text, int id) override {
        Item* owner = parent != nullptr ? static_cast<Item*>(parent) : &top_;
        auto item = std::make_unique<Item>();
        item->text.assign(text);
        item->id = id;
        owner->children.push_back(std::move(item));
        return owner->children.back().get();
    }

    void Expand(Node node) override { static_cast<Item*>(node)->expanded = true; }

    // "text#id" for each node, "+" when expanded, children in brackets.
    std::u16string Shape() const { return ShapeOf(top_); }

  private:
    // Prints the children of the item and not the item itself, so top_ leaves no trace. An
    // expanded node 1 "a" with one child 2 "b" gives a#1+[b#2].
    static std::u16string ShapeOf(const Item& item) {
        std::u16string shape;
        for (const auto& child : item.children) {
            if (!shape.empty()) {
                shape += u",";
            }
            shape += child->text + u"#" + IntToText(child->id);
            if (child->expanded) {
                shape += u"+";
            }
            if (!child->children.empty()) {
                shape += u"[" + ShapeOf(*child) + u"]";
            }
        }
        return shape;
    }

    Item top_;
};

class GalleryTreeTest : public DatabaseTest {
  protected:
    // The name goes into the statement unescaped, so it must hold no quote or backslash. A failed
    // assertion leaves only this helper, and the calling test runs on.
    static void Add(int id, int pid, char16_t type, const std::u16string& name) {
        ASSERT_TRUE(CDbSession::Current().Execute(u"insert into photo(id,pid,type,name) values(" +
                                                  IntToText(id) + u"," + IntToText(pid) + u",'" +
                                                  std::u16string(1, type) + u"','" + name + u"')"));
    }

    // Builds the tree through the real level loader and records the parent list of every load.
    void Build() {
        loads_.clear();
        rows_per_load_.clear();
        BuildGalleryTree(tree_,
                         [this](const std::vector<int>& parents, CRecordList<CPhotoRecord>& list) {
                             // Recorded before the load, so a load that fails still shows up in
                             // loads_.
                             loads_.push_back(parents);
                             // Stops a walk that would never end, so that such a fault fails
                             // instead of hanging.
                             if (loads_.size() > 20) {
                                 return false;
                             }
                             const bool loaded = LoadCategoryLevel(parents, list);
                             rows_per_load_.push_back(list.size());
                             return loaded;
                         });
    }

    MemoryTree tree_;
    // One entry per load, in order. rows_per_load_ runs parallel to it, except that a load refused
    // by the limit adds no count.
    std::vector<std::vector<int>> loads_;
    std::vector<std::size_t> rows_per_load_;
};

TEST_F(GalleryTreeTest, AnEmptyTableGivesTheRootAlone) {
    // A stale node from before: it would appear in the shape if the build did not clear the tree
    // first.
    tree_.InsertChild(nullptr, u"left over", 99);
    Build();
    EXPECT_EQ(tree_.Shape(), u"所有栏目#0+");
    EXPECT_EQ(loads_, (std::vector<std::vector<int>>{{0}}));
}

TEST_F(GalleryTreeTest, ThreeLevelsCostFourStatementsAndOrphansNeverShow) {
    Add(2, 0, u'1', u"concert");
    Add(1, 0, u'1', u"portrait");
    Add(5, 2, u'1', u"tour");
    Add(4, 2, u'1', u"festival");
    Add(7, 5, u'1', u"beijing");
    Add(6, 1, u'1', u"magazine");
    // Albums are never tree nodes, not even at the top level.
    Add(8, 2, u'2', u"album");
    Add(9, 0, u'2', u"top album");
    // A category whose parent was deleted, and the category below it.
    Add(10, 30, u'1', u"orphan");
    Add(11, 10, u'1', u"orphan child");

    tree_.InsertChild(nullptr, u"left over", 99);
    Build();

    EXPECT_EQ(tree_.Shape(),
              u"所有栏目#0+[portrait#1+[magazine#6],concert#2+[festival#4,tour#5+[beijing#7]]]");
    // Portrait (1) comes before concert (2) although it was inserted later, and 6 comes before 4
    // and 5 because its parent is 1. The fourth load asks below 7, finds no rows and so ends the
    // walk.
    EXPECT_EQ(loads_, (std::vector<std::vector<int>>{{0}, {1, 2}, {6, 4, 5}, {7}}));
    EXPECT_EQ(rows_per_load_, (std::vector<std::size_t>{2, 3, 1, 0}));

    // Rebuilding replaces the tree instead of adding to it.
    BuildGalleryTree(tree_);
    EXPECT_EQ(tree_.Shape(),
              u"所有栏目#0+[portrait#1+[magazine#6],concert#2+[festival#4,tour#5+[beijing#7]]]");
}

TEST_F(GalleryTreeTest, ACategoryNumberedZeroCannotMakeTheWalkEndless) {
    // Without this mode MySQL replaces an id of 0 with the next automatic number. The mode is
    // appended to those already set, and only for this session.
    ASSERT_TRUE(CDbSession::Current().Execute(
        u"SET SESSION sql_mode=CONCAT(@@sql_mode, ',NO_AUTO_VALUE_ON_ZERO')"));
    // This row is its own parent: the load for parent 0 returns it again. It is neither shown nor
    // put in the next parent list, which is {3} alone.
    Add(0, 0, u'1', u"self");
    Add(3, 0, u'1', u"concert");
    Build();
    EXPECT_EQ(tree_.Shape(), u"所有栏目#0+[concert#3]");
    EXPECT_EQ(loads_, (std::vector<std::vector<int>>{{0}, {3}}));
}

TEST_F(GalleryTreeTest, AFailedLoadLeavesTheRootAlone) {
    Add(1, 0, u'1', u"concert");
    // With the table gone the first load fails. The root is in place and expanded by then, and it
    // remains although the build reports false.
    ASSERT_TRUE(CDbSession::Current().Execute(u"drop table photo"));
    EXPECT_FALSE(BuildGalleryTree(tree_));
    EXPECT_EQ(tree_.Shape(), u"所有栏目#0+");
}

}  // namespace
