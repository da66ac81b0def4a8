#pragma once

#include <QString>
#include <QWidget>

// Every control of a dialog or form carries its resource number, so code and tests find it by the
// number the screens are documented with.
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);
QString ControlObjectName(int id);

template <typename Control = QWidget>
Control* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<Control*>(ControlObjectName(id));
}
