/*
 * Asks for one line of text with a prompt and two buttons, and returns the text when the dialog is
 * accepted. Ask goes through CModalRunner, so a scripted step can find the controls by the ids set
 * in the constructor.
 */
#include "shell/prompt_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/control_id.h"
#include "shell/modal_runner.h"
#include "shell/qt_text.h"

CPromptDlg::CPromptDlg(int prompt_string, int caption_string, const QString& initial,
                       QWidget* owner)
    : QDialog(owner), answer_(new QLineEdit(this)) {
    setWindowTitle(ResourceText(caption_string == 0 ? 128 : caption_string));
    auto* prompt = new QLabel(ResourceText(prompt_string), this);
    prompt->setWordWrap(true);
    SetControlId(prompt, kPromptId);
    SetControlId(answer_, kAnswerId);
    answer_->setText(initial);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(prompt, 0, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    // The buttons span both rows of the right column, and the stretch under them keeps them at the
    // top while the answer sits below the prompt.
    layout->addLayout(buttons, 0, 1, 2, 1);
    layout->addWidget(answer_, 1, 0);
    layout->setColumnMinimumWidth(0, 320);
    answer_->setFocus();
    // With the initial text selected, typing replaces it at once.
    answer_->selectAll();
}

std::optional<QString> CPromptDlg::Ask() {
    if (CModalRunner::Run(*this) != QDialog::Accepted) {
        return std::nullopt;
    }
    return answer_->text();
}
