#pragma once

class QLineEdit;
class QWidget;

// Fields show their whole value at a dialog's first size: a line edit whose text is wider than
// its usual width asks for the width the text needs, up to a cap (very long values still scroll).
void FitLineToText(QLineEdit* edit);
// Fits every line edit of a dialog, except the edits that belong to pickers and drop-down lists.
void FitLinesToText(QWidget* dialog);
