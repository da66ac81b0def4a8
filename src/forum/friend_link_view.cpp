/*
 * Lists the friend links of one kind at a time and opens the matching editor for them. The combo
 * box made in BuildForm holds the kind: LoadRows reads it through Kind for the select, and
 * RunEditor passes it to the dialog. Changing the choice refreshes the list, so rows and editor
 * form stay in step.
 */
#include "forum/friend_link_view.h"

#include <QComboBox>
#include <QPushButton>

#include "forum/forum_records.h"
#include "forum/friend_link_dlg.h"
#include "shell/choice_list.h"
#include "shell/control_id.h"
#include "shell/qt_text.h"
#include "shell/unavailable_control.h"

namespace {

constexpr int kTitle = 198;
constexpr int kColumns = 199;
constexpr int kDeleteQuestion = 200;

}  // namespace

CFriendLinkView::CFriendLinkView(QWidget* parent) : CManageView(parent) {}

// Before BuildForm there is no combo box and the kind is text link, which is also the fallback
// handed to SelectedChoice.
int CFriendLinkView::Kind() const {
    return kinds_ != nullptr ? SelectedChoice(kinds_, CFriendLinkDlg::kTextLink)
                             : CFriendLinkDlg::kTextLink;
}

void CFriendLinkView::BuildForm() {
    title_ = ResourceText(kTitle);
    columns_string_ = kColumns;
    delete_question_string_ = kDeleteQuestion;
    fields_ = {u"title", u"link", u"description"};

    constexpr int kWidth = 480;
    constexpr int kHeight = 260;
    // The form is asked for a filter strip of this height, where the combo box is placed at the
    // top left.
    constexpr int kFilterHeight = 20;
    constexpr int kButtonY = kHeight - kFormMargin - kButtonHeight;
    const int x = BuildStandardForm(kListId, kWidth, kHeight, kFilterHeight,
                                    {{1005, QStringLiteral("新增")},
                                     {1006, QStringLiteral("修改")},
                                     {1007, QStringLiteral("删除")}});
    // "更新缓存" has nothing to do in this view: it keeps its place, disabled.
    MarkUnavailable(AddButton(kUpdateCacheId, QStringLiteral("更新缓存"),
                              QRect(x, kButtonY, kButtonWidth, kButtonHeight), Anchor::kMoveDown));

    kinds_ = new QComboBox;
    Place(kinds_, kKindId, QRect(kFormMargin, kFormMargin, 100, 14), Anchor::kFixed);
    // The entries in their sorted order; image links are shown first.
    kinds_->addItem(QStringLiteral("图片链接"), CFriendLinkDlg::kImageLink);
    // Settled before the second entry is added; appending after the current entry does not move
    // the selection.
    kinds_->setCurrentIndex(0);
    kinds_->addItem(QStringLiteral("文本链接"), CFriendLinkDlg::kTextLink);
    // Connected only after filling, because adding the first entry to an empty combo box already
    // changes the current index and would call Refresh while the form is still being built.
    connect(kinds_, &QComboBox::currentIndexChanged, this, &CManageView::Refresh);
    EnableWithSelection(FindControl(this, 1006));
    EnableWithSelection(FindControl(this, 1007));
}

bool CFriendLinkView::LoadRows() {
    // Kind is read anew at each load, so the select follows the current choice.
    return StreamRows<CFriendLinkRecord>(
        FriendLinkListSql(Kind()), [this](const CFriendLinkRecord& link) { InsertRow(link); });
}

std::unique_ptr<CRecord> CFriendLinkView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CFriendLinkRecord>(static_cast<int>(id));
}

bool CFriendLinkView::RunEditor(std::int64_t& id) {
    // A new link takes its type from the kind passed here, so it belongs to the list being shown.
    // An existing one gets the right form because the list holds only that type.
    CFriendLinkDlg dialog(static_cast<int>(id), Kind(), this);
    return RunSavingEditor(dialog, id);
}
