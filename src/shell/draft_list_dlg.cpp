/*
 * Lists leftover drafts to be restored, discarded or left for later. Fill rebuilds the tree from
 * drafts_ in the same order, so a row's position is also its index there; code that removes an
 * entry has to call Fill to keep the two in step. A restore claims the draft's file, opens the
 * editor and then looks at the file again to learn what became of the draft.
 */
#include "shell/draft_list_dlg.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/draft_writer.h"
#include "shell/control_id.h"
#include "shell/editor_reopener.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"

namespace {

constexpr int kCaption = 5204;
constexpr int kExplanation = 5205;
constexpr int kItemColumn = 5206;
constexpr int kTimeColumn = 5207;
constexpr int kAmountColumn = 5208;
constexpr int kAmount = 5209;
constexpr int kRestoreText = 5210;
constexpr int kLaterText = 5211;
constexpr int kDiscardText = 5212;
constexpr int kDiscardQuestion = 5213;
constexpr int kTakenElsewhere = 5214;
constexpr int kNoEditor = 5215;

// The draft's time in the computer's zone.
QString LocalTime(const std::u16string& utc) {
    QDateTime time = QDateTime::fromString(ToQString(utc), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A time that can't be parsed is shown as it was stored.
    if (!time.isValid()) {
        return ToQString(utc);
    }
    // Parsing yields a local time; setting the zone relabels it as UTC without moving the clock,
    // and the next line converts it. At UTC+8, "2008-01-10 20:30:00" is shown as "2008-01-11
    // 04:30".
    time.setTimeZone(QTimeZone::utc());
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

// The folder is kept by reference and must outlive the dialog; the drafts are the dialog's own.
CDraftListDlg::CDraftListDlg(const CDraftFolder& folder,
                             std::vector<CDraftFolder::LeftBehind> drafts, QWidget* owner)
    : QDialog(owner), folder_(folder), drafts_(std::move(drafts)) {
    setWindowTitle(ResourceText(kCaption));
    auto* explanation = new QLabel(ResourceText(kExplanation), this);
    explanation->setWordWrap(true);
    list_ = new QTreeWidget(this);
    SetControlId(list_, kListId);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels(
        {ResourceText(kItemColumn), ResourceText(kTimeColumn), ResourceText(kAmountColumn)});
    list_->header()->setStretchLastSection(false);
    // The item column takes the width that the other two, sized to their contents in Fill, leave
    // over.
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(list_, &QTreeWidget::itemActivated, this, [this] { RestoreSelected(); });

    auto* restore = new QPushButton(ResourceText(kRestoreText), this);
    auto* later = new QPushButton(ResourceText(kLaterText), this);
    auto* discard = new QPushButton(ResourceText(kDiscardText), this);
    SetControlId(restore, kRestoreId);
    SetControlId(later, kLaterId);
    SetControlId(discard, kDiscardId);
    restore->setDefault(true);
    discard->setAutoDefault(false);
    later->setAutoDefault(false);
    connect(restore, &QPushButton::clicked, this, &CDraftListDlg::RestoreSelected);
    connect(discard, &QPushButton::clicked, this, &CDraftListDlg::DiscardSelected);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restore);
    buttons->addWidget(later);
    buttons->addWidget(discard);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(640, 320);
    Fill();
}

void CDraftListDlg::Fill() {
    list_->clear();
    for (const CDraftFolder::LeftBehind& left : drafts_) {
        const CEditDraft& draft = left.draft;
        auto* line = new QTreeWidgetItem(
            list_, {ToQString(draft.item), LocalTime(draft.saved_at),
                    WithValues(ResourceText(kAmount), {QString::number(draft.changed.size()),
                                                       QString::number(draft.ChangedLength())})});
        line->setToolTip(0, line->text(0));
    }
    // Selects a row after each rebuild, so the buttons have a draft to act on.
    if (list_->topLevelItemCount() > 0) {
        list_->setCurrentItem(list_->topLevelItem(0));
    }
    list_->resizeColumnToContents(1);
    list_->resizeColumnToContents(2);
}

int CDraftListDlg::Selected() const {
    QTreeWidgetItem* line = list_->currentItem();
    // With no current row the result is -1, which both actions treat as nothing to do.
    return line != nullptr ? list_->indexOfTopLevelItem(line) : -1;
}

void CDraftListDlg::RestoreSelected() {
    const int index = Selected();
    if (index < 0) {
        return;
    }
    // A copy, so the editor is given a draft that doesn't depend on the entry in drafts_.
    CDraftFolder::LeftBehind left = drafts_[static_cast<std::size_t>(index)];
    const std::optional<std::filesystem::path> file = folder_.Claim(left.file);
    // Without a claimed path nothing is opened; the entry only leaves this list.
    if (!file) {
        ShowMessage(this, kTakenElsewhere, MessageButtons::kOk, MessageIcon::kWarning);
        drafts_.erase(drafts_.begin() + index);
        Fill();
        return;
    }
    // The draft is now found under the claimed path. The entry must follow it, because a draft
    // that stays listed can be restored or discarded again from here.
    drafts_[static_cast<std::size_t>(index)].file = *file;
    const CEditorReopener::Opened opened = CEditorReopener::Open(left.draft, *file, this);
    if (opened == CEditorReopener::Opened::kBeside) {
        // Open in a view of the main window: the list gives way to it; the other drafts stay
        // for the next log-in.
        reject();
        return;
    }
    // Only an editor that isn't known ends the restore here, with the draft still listed. A known
    // editor that didn't open goes on to the file check like one that was closed.
    if (opened == CEditorReopener::Opened::kNot && !CEditorReopener::Knows(left.draft.editor)) {
        ShowMessage(this, kNoEditor, MessageButtons::kOk, MessageIcon::kWarning);
        return;
    }
    // A draft the editor saved or threw away is no longer listed; one it kept stays.
    CDraftWriter::WaitUntilIdle();
    std::error_code error;
    // The file tells the outcome, which is why pending draft writes had to finish first: a late
    // write could make a kept draft look gone or outdated. The error code form returns false on
    // failure instead of throwing.
    if (!std::filesystem::exists(*file, error)) {
        drafts_.erase(drafts_.begin() + index);
    } else if (const std::optional<std::string> text = CDraftFolder::ReadFile(*file)) {
        // The editor may have written newer changes, so the entry is read afresh to show the right
        // time and amount. Text that can't be read or parsed leaves the old entry in place.
        if (std::optional<CEditDraft> kept = CEditDraft::Parse(*text)) {
            drafts_[static_cast<std::size_t>(index)].draft = std::move(*kept);
        }
    }
    Fill();
    if (drafts_.empty()) {
        accept();
    }
}

void CDraftListDlg::DiscardSelected() {
    const int index = Selected();
    if (index < 0) {
        return;
    }
    const CDraftFolder::LeftBehind& left = drafts_[static_cast<std::size_t>(index)];
    // Any answer other than yes, including closing the question, keeps the draft.
    if (ShowMessage(this, WithValues(ResourceText(kDiscardQuestion), {ToQString(left.draft.item)}),
                    MessageButtons::kYesNo, MessageIcon::kQuestion) != MessageAnswer::kYes) {
        return;
    }
    // left refers into drafts_, so its path has to be used before the erase ends that reference.
    CDraftFolder::RemoveFile(left.file);
    drafts_.erase(drafts_.begin() + index);
    Fill();
    if (drafts_.empty()) {
        accept();
    }
}

void CDraftListDlg::OfferLeftBehind(QWidget* owner) {
    // The current folder has to be set before this call; with none set, or with no drafts in it,
    // the operator sees nothing.
    const CDraftFolder* folder = CDraftFolder::Current();
    if (folder == nullptr) {
        return;
    }
    std::vector<CDraftFolder::LeftBehind> drafts = folder->LeftBehindDrafts();
    if (drafts.empty()) {
        return;
    }
    CDraftListDlg dialog(*folder, std::move(drafts), owner);
    CModalRunner::Run(dialog);
}
