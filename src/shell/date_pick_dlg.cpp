/*
 * Lets a day be picked from a calendar for a line edit that holds free text. LeadingDay parses the
 * text both for the starting day and for the write-back, so the two agree on what counts as a
 * date. The edit is changed only when the dialog is accepted.
 */
#include "shell/date_pick_dlg.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/control_id.h"
#include "shell/modal_runner.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The day a text begins with, and what follows it ("2008-01-10 20:30" gives " 20:30").
QDate LeadingDay(const QString& text, QString* rest = nullptr) {
    const QString trimmed = text.trimmed();
    const QDate day = QDate::fromString(trimmed.left(10), kDateFormat);
    // The day must end the text or be followed by a space: "2008-01-101" starts with ten valid
    // characters but is refused because another digit follows.
    if (!day.isValid() || (trimmed.size() > 10 && trimmed[10] != QLatin1Char(' '))) {
        return {};
    }
    if (rest != nullptr) {
        *rest = trimmed.mid(10);
    }
    return day;
}

}  // namespace

CDatePickDlg::CDatePickDlg(const QString& text, QWidget* owner)
    : QDialog(owner), calendar_(new QCalendarWidget(this)) {
    setWindowTitle(QStringLiteral("选择日期"));
    const QDate named = LeadingDay(text);
    calendar_->setSelectedDate(named.isValid() ? named : QDate::currentDate());
    calendar_->setGridVisible(true);
    // Double-clicking a day or pressing Enter on it accepts at once, without the OK button.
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
        QString rest;
        // With 2008-01-12 picked, "2008-01-10 20:30" becomes "2008-01-12 20:30", while "spring
        // 2008" names no leading day and is replaced whole.
        if (!LeadingDay(edit->text(), &rest).isValid()) {
            rest.clear();
        }
        edit->setText(dialog.Date().toString(kDateFormat) + rest);
    }
}
