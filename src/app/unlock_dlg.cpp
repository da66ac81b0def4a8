/*
 * Shows the lock question and passes the operator's choice on as signals, without checking a
 * password itself. Pressing the unlock button emits UnlockAsked with the typed text, and the other
 * button emits EndAsked. The receiver can hold the controls with SetChecking during a check and
 * put the result up with Say.
 */
#include "app/unlock_dlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/control_id.h"
#include "shell/qt_text.h"

namespace {

constexpr int kCaption = 5100;
constexpr int kPasswordLabel = 5101;
constexpr int kUnlockText = 5104;
constexpr int kEndText = 5105;

}  // namespace

CUnlockDlg::CUnlockDlg(const QString& text, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      password_(new QLineEdit(this)),
      answer_(new QLabel(this)),
      unlock_(new QPushButton(ResourceText(kUnlockText), this)),
      end_(new QPushButton(ResourceText(kEndText), this)) {
    setWindowTitle(ResourceText(kCaption));
    auto* reason = new QLabel(text, this);
    // Plain text keeps QLabel from detecting markup in the message and rendering it.
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);
    answer_->setTextFormat(Qt::PlainText);
    answer_->setWordWrap(true);
    answer_->hide();
    password_->setEchoMode(QLineEdit::Password);
    unlock_->setDefault(true);
    SetControlId(reason, kTextId);
    SetControlId(password_, kPasswordId);
    SetControlId(answer_, kAnswerId);
    SetControlId(unlock_, 1);
    SetControlId(end_, kEndId);
    connect(unlock_, &QPushButton::clicked, this, [this] { emit UnlockAsked(password_->text()); });
    connect(end_, &QPushButton::clicked, this, &CUnlockDlg::EndAsked);

    auto* field = new QHBoxLayout;
    field->addWidget(new QLabel(ResourceText(kPasswordLabel), this));
    field->addWidget(password_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(unlock_);
    buttons->addWidget(end_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reason);
    layout->addLayout(field);
    layout->addWidget(answer_);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    password_->setFocus();
}

void CUnlockDlg::Say(const QString& answer) {
    answer_->setText(answer);
    // An empty answer hides the line again, so it takes no room in the layout.
    answer_->setVisible(!answer.isEmpty());
    password_->clear();
    password_->setFocus();
}

void CUnlockDlg::SetChecking(bool checking) {
    password_->setEnabled(!checking);
    unlock_->setEnabled(!checking);
    end_->setEnabled(!checking);
    if (!checking) {
        // Qt takes the focus from a widget that is disabled, so it is given back here.
        password_->setFocus();
    }
}

// QDialog turns Esc into reject(), and the base version would hide the dialog.
void CUnlockDlg::reject() {
    // Esc leaves the console locked.
}

void CUnlockDlg::closeEvent(QCloseEvent* event) {
    // An ignored close event leaves the window open.
    event->ignore();
}
