#pragma once

class QWidget;

// The message of a save that failed: the table's own message when the server refused it, or that
// the link to the server is down, which is no fault of the data.
void ShowSaveFailure(QWidget* owner, int table_message);
