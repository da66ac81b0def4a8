/*
 * Keeps a control's number both as its object name, for findChild lookups, and as a property,
 * which reads back as 0 when unset.
 */
#include "shell/control_id.h"

#include <QVariant>

namespace {
constexpr const char* kIdProperty = "resourceId";
}

QString ControlObjectName(int id) {
    return QStringLiteral("id_%1").arg(id);
}

void SetControlId(QWidget* control, int id) {
    control->setObjectName(ControlObjectName(id));
    control->setProperty(kIdProperty, id);
}

int ControlId(const QWidget* control) {
    return control->property(kIdProperty).toInt();
}
