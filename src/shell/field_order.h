#pragma once

class QDialog;

// The keyboard behaviour every editor shares, applied once before a dialog first shows: Tab
// visits the fields in reading order (top to bottom, left to right in a row), leaves multi-line
// fields (Ctrl+Tab types a tab there), and skips read-only fields, which look read-only; the
// dialog opens with the focus in its first editable field unless it chose a field itself. Qt's
// standard dialogs (files, colours, messages, input) are left as they are.
void ArrangeFields(QDialog& dialog);
