/*
 * The view ties a category tree to an album list. A change of the tree's selection leads to
 * TreeSelectionChanged, which sets the category buttons and refills the list, and the refresh ends
 * in the same method. Albums go through the base class, which calls back for cells, records and
 * the editor, while categories are created, edited and deleted here, with the tree node changed
 * only after the database has been. Category id 0 stands throughout for the root or no selection.
 */
#include "photos/photo_view.h"

#include <QMouseEvent>
#include <QPushButton>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/guarded_write.h"
#include "data/utf.h"
#include "photos/gallery_tree.h"
#include "photos/gallery_tree_widget.h"
#include "photos/parent_category.h"
#include "photos/photo_album_dlg.h"
#include "photos/photo_category_dlg.h"
#include "photos/photo_record.h"
#include "shell/control_id.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"
#include "shell/unavailable_control.h"

namespace {

constexpr int kColumns = 188;
constexpr int kCategoryQuestion = 189;
constexpr int kAlbumQuestion = 190;
constexpr int kTitle = 194;
constexpr int kCategoryNotEmpty = 353;
constexpr int kOutcomeUnknown = 932;

}  // namespace

CPhotoView::CPhotoView(QWidget* parent) : CManageView(parent) {}

CPhotoView::~CPhotoView() {
    // The tree outlives this part of the view while the widget is taken down; it must not call
    // back into it.
    if (tree_ != nullptr) {
        // The filter sits on the viewport, so it is removed there; the disconnect ends the
        // selection signal.
        tree_->viewport()->removeEventFilter(this);
        tree_->disconnect(this);
    }
}

void CPhotoView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kColumns;
    // The base class deletes albums, so it is given their question; DeleteCategory asks its own.
    delete_question_string_ = kAlbumQuestion;

    constexpr int kWidth = 520;
    constexpr int kHeight = 280;
    constexpr int kTreeWidth = 130;
    SetFormSize(kWidth, kHeight);
    const int button_y = kHeight - kFormMargin - kButtonHeight;
    const int list_height = button_y - kControlGap - kFormMargin;

    tree_ = new CGalleryTreeWidget;
    Place(tree_, kTreeId, QRect(kFormMargin, kFormMargin, kTreeWidth, list_height),
          Anchor::kLengthen);
    const int list_x = kFormMargin + kTreeWidth + kControlGap;
    list_ = AddList(kListId, QRect(list_x, kFormMargin, kWidth - kFormMargin - list_x, list_height),
                    Anchor::kWidenAndLengthen);

    const std::pair<int, const char*> left_buttons[] = {
        {kNewCategoryId, "新增子栏目"},
        {kDeleteCategoryId, "删除栏目"},
        {kNewAlbumId, "新增专辑"},
        {kDeleteAlbumId, "删除专辑"},
    };
    int x = kFormMargin;
    for (const auto& [id, text] : left_buttons) {
        const int width = ButtonUnits(QString::fromUtf8(text));
        AddButton(id, QString::fromUtf8(text), QRect(x, button_y, width, kButtonHeight),
                  Anchor::kMoveDown);
        x += width + kControlGap;
    }
    const std::pair<int, const char*> right_buttons[] = {
        {kConfigurationId, "生成配置文件"}, {1009, "刷新"}, {1047, "关闭"}};
    // The right-hand group is measured first and then placed from left to right. Starting one gap
    // beyond the margin makes up for the gap subtracted with the last button. With a margin of 7,
    // a gap of 4 and three widths of 50, x is 517 - 162 = 355, and the last button ends at 513,
    // which is 520 - 7.
    x = kWidth - kFormMargin + kControlGap;
    for (const auto& [id, text] : right_buttons) {
        x -= ButtonUnits(QString::fromUtf8(text)) + kControlGap;
    }
    for (const auto& [id, text] : right_buttons) {
        const int width = ButtonUnits(QString::fromUtf8(text));
        AddButton(id, QString::fromUtf8(text), QRect(x, button_y, width, kButtonHeight),
                  Anchor::kMoveRightAndDown);
        x += width + kControlGap;
    }

    // The buttons are looked up by id, so these connections must follow the loops that create
    // them.
    connect(FindControl<QPushButton>(this, kNewCategoryId), &QPushButton::clicked, this,
            &CPhotoView::NewCategory);
    connect(FindControl<QPushButton>(this, kDeleteCategoryId), &QPushButton::clicked, this,
            &CPhotoView::DeleteCategory);
    connect(FindControl<QPushButton>(this, kNewAlbumId), &QPushButton::clicked, this,
            &CManageView::NewRow);
    connect(FindControl<QPushButton>(this, kDeleteAlbumId), &QPushButton::clicked, this,
            &CManageView::DeleteSelectedRow);
    connect(FindControl<QPushButton>(this, 1009), &QPushButton::clicked, this,
            &CManageView::Refresh);
    connect(FindControl<QPushButton>(this, 1047), &QPushButton::clicked, this,
            &CManageView::CloseRequested);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &CPhotoView::TreeSelectionChanged);
    // Qt delivers a scroll area's mouse events to its viewport, so a filter on the tree itself
    // would miss the double-clicks.
    tree_->viewport()->installEventFilter(this);

    // Nothing is selected yet. This button and the one for a new album depend on the tree and are
    // switched by TreeSelectionChanged, while the album delete button follows the list's
    // selection.
    FindControl(this, kDeleteCategoryId)->setEnabled(false);
    // The configuration file (1083) has no action in this console.
    MarkUnavailable(FindControl(this, kConfigurationId));
    FindControl(this, kNewAlbumId)->setEnabled(false);
    EnableWithSelection(FindControl(this, kDeleteAlbumId));
    SetListKeys(list_, kNewAlbumId, kDeleteAlbumId);
}

bool CPhotoView::LoadRows() {
    // The album editors opened from here take their category's name and folder from what the
    // tree read, without reading the category again.
    return BuildGalleryTree(
        *tree_, [](const std::vector<int>& parent_ids, CRecordList<CPhotoRecord>& list) {
            // A failed read is passed on as false before any category of this level is noted.
            if (!LoadCategoryLevel(parent_ids, list)) {
                return false;
            }
            for (const CPhotoRecord& category : list) {
                NoteParentCategory(category);
            }
            return true;
        });
}

void CPhotoView::AfterRefresh() {
    // Run explicitly, so that buttons and albums match the rebuilt tree whether or not rebuilding
    // it changed the selection.
    TreeSelectionChanged();
}

int CPhotoView::SelectedCategory() const {
    return CGalleryTreeWidget::NodeId(tree_->SelectedNode());
}

void CPhotoView::TreeSelectionChanged() {
    const QTreeWidgetItem* node = tree_->SelectedNode();
    const int id = CGalleryTreeWidget::NodeId(node);
    FindControl(this, kDeleteCategoryId)->setEnabled(id != 0);
    FindControl(this, kNewAlbumId)->setEnabled(id != 0);
    ListAlbums(id);
}

void CPhotoView::ListAlbums(int category_id) {
    // The root and an empty selection have no albums to show, so the list is emptied without a
    // query.
    if (category_id == 0) {
        ClearList(list_);
        return;
    }
    FillList<CPhotoRecord>(list_, AlbumsSql(category_id),
                           [this](const CPhotoRecord& album) { InsertRow(album); });
}

QStringList CPhotoView::RowCells(const CRecord& record) const {
    // The cells must stay in the order of the column titles, which come from string kColumns.
    return {ToQString(record.GetString(u"name")), QString::number(record.GetInt(u"childcount")),
            ToQString(record.GetString(u"filepath")), ToQString(record.GetString(u"filename"))};
}

std::unique_ptr<CRecord> CPhotoView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CPhotoRecord>(static_cast<int>(id));
}

bool CPhotoView::RunEditor(std::int64_t& id) {
    // An id of 0 means a new album, which is placed in the selected category; for an existing one
    // the category argument is 0. The id is a reference handed on to RunSavingEditor.
    CPhotoAlbumDlg dialog(static_cast<int>(id), id == 0 ? SelectedCategory() : 0, this);
    return RunSavingEditor(dialog, id);
}

void CPhotoView::NewCategory() {
    QTreeWidgetItem* parent = tree_->SelectedNode();
    // Without a selection the new category goes under the root; a tree with no root yet leaves
    // nothing to attach it to.
    if (parent == nullptr) {
        parent = tree_->Root();
    }
    if (parent == nullptr) {
        return;
    }
    CPhotoCategoryDlg dialog(0, CGalleryTreeWidget::NodeId(parent), this);
    if (CModalRunner::Run(dialog) != QDialog::Accepted) {
        return;
    }
    // The saved row is read back, so the node shows the name as stored. If that read fails, the
    // tree is left as it was.
    CPhotoRecord category(dialog.CategoryId());
    if (!CDbSession::Current().LoadRecord(category)) {
        return;
    }
    // Noted before the node is selected, so the category is already known when an album editor is
    // opened for it.
    NoteParentCategory(category);
    QTreeWidgetItem* node = CGalleryTreeWidget::ItemOf(
        tree_->InsertChild(parent, category.Name(), category.GetInt(u"id")));
    parent->setExpanded(true);
    // Selecting the node runs TreeSelectionChanged, which enables the category buttons and lists
    // the new category's albums.
    tree_->setCurrentItem(node);
    tree_->scrollToItem(node);
}

void CPhotoView::EditCategory(QTreeWidgetItem* node) {
    const int id = CGalleryTreeWidget::NodeId(node);
    // The root is not a stored category, so it cannot be edited.
    if (id == 0) {
        return;
    }
    // An existing category is passed by its id with parent 0; NewCategory does the reverse, id 0
    // with a parent.
    CPhotoCategoryDlg dialog(id, 0, this);
    if (CModalRunner::Run(dialog) != QDialog::Accepted) {
        return;
    }
    CPhotoRecord category(id);
    if (CDbSession::Current().LoadRecord(category)) {
        NoteParentCategory(category);
        // Only the text changes, so the node keeps its place, its children and the selection.
        node->setText(0, ToQString(category.Name()));
    }
}

void CPhotoView::DeleteCategory() {
    QTreeWidgetItem* node = tree_->SelectedNode();
    const int id = CGalleryTreeWidget::NodeId(node);
    if (id == 0) {
        return;
    }
    // A category that still holds sub-categories or albums is never deleted: they would be left
    // with no way to reach them. The count is read from the server, not from the tree.
    CategoryContents contents;
    // When the rows cannot be counted nothing is deleted, since an unread count does not show the
    // category to be empty.
    if (!CountCategoryContents(id, contents)) {
        return;
    }
    if (contents.categories != 0 || contents.albums != 0) {
        ShowMessage(this,
                    WithValues(ResourceText(kCategoryNotEmpty),
                               {node->text(0), QString::number(contents.categories),
                                QString::number(contents.albums)}),
                    MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    const QString question =
        ResourceText(kCategoryQuestion).replace(QStringLiteral("%s"), node->text(0));
    if (ShowMessage(this, question, MessageButtons::kYesNo, MessageIcon::kQuestion) !=
        MessageAnswer::kYes) {
        return;
    }
    const CGuardedWrite::Outcome deleted =
        CGuardedWrite::Delete(CDbSession::Current(), CPhotoRecord(id));
    // It is not known here whether the row was deleted, so the operator is told and the node stays
    // until a refresh reads the tree again.
    if (deleted == CGuardedWrite::Outcome::kUnknown) {
        ShowMessage(this, kOutcomeUnknown, MessageButtons::kOk, MessageIcon::kWarning);
    }
    // kGone counts as success: the row no longer exists, so its node has to go as well.
    if (deleted != CGuardedWrite::Outcome::kSaved && deleted != CGuardedWrite::Outcome::kGone) {
        return;
    }
    // Taken out of the tree first, so the selection moves off a node that is still whole.
    QTreeWidgetItem* parent = node->parent();
    if (parent != nullptr) {
        parent->takeChild(parent->indexOfChild(node));
    } else {
        tree_->takeTopLevelItem(tree_->indexOfTopLevelItem(node));
    }
    // Taking an item out of the tree hands its ownership to the caller, so it must be deleted
    // here.
    delete node;
    // Called directly so that buttons and albums fit the new selection, or the lack of one.
    TreeSelectionChanged();
}

bool CPhotoView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        const QPoint position = click->position().toPoint();
        QTreeWidgetItem* node = tree_->itemAt(position);
        // Only a double-click on the label of a real category opens the editor; one on the root or
        // beside the label goes on to the base class.
        if (node != nullptr && tree_->IsOnLabel(node, position) &&
            CGalleryTreeWidget::NodeId(node) != 0) {
            EditCategory(node);
            // Returning true ends the event here, so the tree does not also expand or collapse the
            // node.
            return true;
        }
    }
    return CManageView::eventFilter(watched, event);
}
