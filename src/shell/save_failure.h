#pragma once

#include "data/guarded_write.h"

class QWidget;

// A save the server refused: the table's message when the values were at fault (or the cause is
// not known), else the cause the server gave (another transaction in the way, a server that takes
// no writes, a full disk, an account without the right), or that the link to the server is down.
void ShowSaveFailure(QWidget* owner, int table_message);
// A write that did not go through: refused (as ShowSaveFailure), not sent because the link was
// down, or sent without an answer the console could check.
void ShowWriteFailure(QWidget* owner, CGuardedWrite::Outcome outcome, int table_message);
