#include "stars/star_template_view.h"

#include <QPlainTextEdit>

#include "shell/qt_text.h"
#include "shell/text_binding.h"
#include "stars/profile_merge.h"
#include "stars/star_record.h"

namespace {

constexpr int kTitle = 178;

}  // namespace

CStarTemplateView::CStarTemplateView(QWidget* parent) : CManageView(parent) {}

CStarTemplateView::~CStarTemplateView() = default;

void CStarTemplateView::BuildForm() {
    title_ = ResourceText(kTitle);

    constexpr int kWidth = 420;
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
            connect(button, &QPushButton::clicked, this, &CManageView::Refresh);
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
    if (loaded_ == nullptr || binding_->Changed()) {
        return SaveTemplate(CTextBinding::StoredText(*text_));
    }
    return SaveTemplate(loaded_->Content());
}

std::unique_ptr<CRecord> CStarTemplateView::MakeRecord(std::int64_t id) const {
    return std::make_unique<CStarRecord>(static_cast<int>(id));
}

bool CStarTemplateView::RunEditor(std::int64_t&) {
    return false;
}
