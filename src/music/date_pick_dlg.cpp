/*
 * Lets the user pick a day for a line edit. PickInto opens the calendar on the day the edit names
 * and writes the choice back only when the dialog was accepted, so Cancel leaves the typed text
 * alone.
 */
#include "music/date_pick_dlg.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/control_id.h"
#include "shell/modal_runner.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

CDatePickDlg::CDatePickDlg(const QString& text, QWidget* owner)
    : QDialog(owner), calendar_(new QCalendarWidget(this)) {
    setWindowTitle(QStringLiteral("选择日期"));
    // The whole text has to fit the format: a bare year such as "2008" gives an invalid date, and
    // the calendar opens on today.
    const QDate named = QDate::fromString(text.trimmed(), kDateFormat);
    calendar_->setSelectedDate(named.isValid() ? named : QDate::currentDate());
    calendar_->setGridVisible(true);
    // A double click or Enter on a day accepts the dialog like OK; a single click only selects.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetControlId(ok, 1);
    SetControlId(cancel, 2);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addLayout(buttons);
}

QDate CDatePickDlg::Date() const {
    return calendar_->selectedDate();
}

void CDatePickDlg::PickInto(QLineEdit* edit) {
    CDatePickDlg dialog(edit->text(), edit->window());
    if (CModalRunner::Run(dialog) == QDialog::Accepted) {
        edit->setText(dialog.Date().toString(kDateFormat));
    }
}
