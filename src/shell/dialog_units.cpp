/*
 * Takes both bases from the font once; a later font change needs a new object.
 */
#include "shell/dialog_units.h"

#include <QFontMetrics>
#include <QWidget>

CDialogUnits::CDialogUnits(const QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    base_x_ = qMax(1, metrics.averageCharWidth());
    base_y_ = qMax(1, metrics.height());
}
