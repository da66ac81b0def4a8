#pragma once

#include <QString>

class QAction;
class QWidget;

// A control that keeps its place on a form but has no function in this console: shown disabled,
// with a tooltip (string 363) saying it is not available, so it never looks active and does
// nothing. Qt shows tooltips on disabled widgets.
void MarkUnavailable(QWidget* control);
// The tooltip text, for controls that are not widgets of their own (tick boxes of list lines).
QString UnavailableText();
void MarkUnavailable(QAction* command);
