#pragma once

#include <string_view>

// Whether a release date of an album or a song is in a form the site reads: a year ("2008"), a
// year and month ("2008-01"), a day ("2008-01-10"), each part with its full digits and a real
// month and day, or no date at all (the empty text).
bool IsReleaseDate(std::u16string_view text);
