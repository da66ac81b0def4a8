#pragma once

#include <string>
#include <string_view>

// The body that turns an announcement into a redirect to a forum topic: string 197, a waiting
// line and a META refresh to http://<forum host>/index.php?showtopic=<tid>.
std::u16string TopicRedirectText(std::u16string_view forum_host, int tid);
