#pragma once

#include <QString>

// A message about a link that is down or did not answer, followed, when the session's link goes
// through SSH, by a line naming the SSH host: the silence may be its, or its network's, not the
// database server's.
QString WithSshNote(const QString& message);
