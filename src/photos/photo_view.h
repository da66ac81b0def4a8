#pragma once

#include "shell/manage_view.h"

class CGalleryTreeWidget;
class QTreeWidgetItem;

// Dialog 232 "照片管理": the gallery tree of categories on the left, the albums of the selected
// category on the right. The album list is the view's main list (its editor is the album editor);
// the tree's nodes are edited in the category editor.
class CPhotoView : public CManageView {
    Q_OBJECT
  public:
    static constexpr int kCommand = 32804;
    static constexpr int kTreeId = 1079;
    static constexpr int kListId = 1080;
    static constexpr int kNewCategoryId = 1005;
    static constexpr int kDeleteCategoryId = 1007;
    static constexpr int kNewAlbumId = 1081;
    static constexpr int kDeleteAlbumId = 1082;
    static constexpr int kConfigurationId = 1083;

    explicit CPhotoView(QWidget* parent = nullptr);
    ~CPhotoView() override;

    CGalleryTreeWidget* Tree() const { return tree_; }

    // Button 1005: a new category under the selected node (the root when none is selected).
    void NewCategory();
    // Double-click on a category's label: edits that category.
    void EditCategory(QTreeWidgetItem* node);
    // Button 1007: deletes the selected category after confirmation; one that still holds
    // sub-categories or albums is refused with a message naming how many.
    void DeleteCategory();

  protected:
    void BuildForm() override;
    // Refresh empties the album list and rebuilds the tree.
    bool LoadRows() override;
    void AfterRefresh() override;
    QStringList RowCells(const CRecord& record) const override;
    std::unique_ptr<CRecord> MakeRecord(std::int64_t id) const override;
    bool RunEditor(std::int64_t& id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void TreeSelectionChanged();
    // The category id of the selected node; 0 for the root or no selection.
    int SelectedCategory() const;
    void ListAlbums(int category_id);

    CGalleryTreeWidget* tree_ = nullptr;
};
