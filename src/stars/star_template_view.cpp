#include "stars/star_template_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>

#include "shell/message_box.h"
#include "shell/qt_text.h"
#include "shell/text_binding.h"
#include "stars/profile_merge.h"
#include "stars/star_record.h"

namespace {

constexpr int kTitle = 178;
constexpr int kDiscardQuestion = 354;
constexpr int kSaved = 355;
constexpr int kSaveFailed = 356;

}  // namespace

CStarTemplateView::CStarTemplateView(QWidget* parent) : CManageView(parent) {}

CStarTemplateView::~CStarTemplateView() = default;

void CStarTemplateView::BuildForm() {
    title_ = ResourceText(kTitle);

    constexpr int kWidth = 3100;
    constexpr int kHeight = 280;
    SetFormSize(kWidth, kHeight);
    const int button_y = kHeight - kFormMargin - kButtonHeight;

    text_ = new QPlainTextEdit;
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    binding_ = std::make_unique<CTextBinding>(text_, u"content");
    Place(text_, kTextId,
          QRect(kFormMargin, kFormMargin, kWidth - 2 * kFormMargin,
                button_y - kControlGap - kFormMargin),
          Anchor::kWidenAndLengthen);

    int x = kWidth - kFormMargin - 3 * kButtonWidth - 2 * kControlGap;
    const std::pair<int, QString> buttons[] = {{1009, QStringLiteral("刷新")},
                                               {kSaveId, QStringLiteral("保存")},
                                               {1047, QStringLiteral("关闭")}};
    for (const auto& [id, text] : buttons) {
        QPushButton* button = AddButton(id, text, QRect(x, button_y, kButtonWidth, kButtonHeight),
                                        Anchor::kMoveRightAndDown);
        if (id == 1009) {
            connect(button, &QPushButton::clicked, this, &CStarTemplateView::RefreshAsked);
        } else if (id == kSaveId) {
            connect(button, &QPushButton::clicked, this, &CStarTemplateView::Save);
        } else {
            connect(button, &QPushButton::clicked, this, &CManageView::CloseRequested);
        }
        x += kButtonWidth + kControlGap;
    }
}

void CStarTemplateView::AfterRefresh() {
    loaded_ = std::make_unique<CStarRecord>(CStarRecord::kTemplateId);
    loaded_->SetContent(LoadTemplate());
    binding_->Show(*loaded_);
}

bool CStarTemplateView::Save() {
    const std::u16string text = loaded_ == nullptr || binding_->Changed()
                                    ? CTextBinding::StoredText(*text_)
                                    : loaded_->Content();
    if (!SaveTemplate(text)) {
        ShowMessage(this, kSaveFailed, MessageButtons::kOk, MessageIcon::kWarning);
        return false;
    }
    if (loaded_ == nullptr || binding_->Changed()) {
        // What is stored now is what a later change is measured against; the operator keeps
        // his place in the text.
        const int position = text_->textCursor().position();
        const int scrolled = text_->verticalScrollBar()->value();
        loaded_ = std::make_unique<CStarRecord>(CStarRecord::kTemplateId);
        loaded_->SetContent(text);
        binding_->Show(*loaded_);
        QTextCursor cursor = text_->textCursor();
        cursor.setPosition(
            std::min(position, static_cast<int>(text_->document()->characterCount() - 1)));
        text_->setTextCursor(cursor);
        text_->verticalScrollBar()->setValue(scrolled);
    }
    ShowMessage(this, kSaved, MessageButtons::kOk, MessageIcon::kNone);
    return true;
}

bool CStarTemplateView::HasUnsavedEdits() const {
    return loaded_ != nullptr && binding_->Changed();
}

bool CStarTemplateView::MayDiscard() {
    return !HasUnsavedEdits() || ShowMessage(this, kDiscardQuestion, MessageButtons::kYesNo,
                                             MessageIcon::kQuestion) == MessageAnswer::kYes;
}

void CStarTemplateView::RefreshAsked() {
    if (MayDiscard()) {
        Refresh();
    }
}

bool CStarTemplateView::MayClose() {
    return MayDiscard();
}

std::unique_ptr<CRecord> CStarTemplateView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CStarRecord>(static_cast<int>(id));
}

bool CStarTemplateView::RunEditor(std::int64_t&) {
    return false;
}
