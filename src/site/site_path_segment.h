#pragma once

#include <string_view>

// Folder and file names below the site's upload root come from the database and from typing
// (a category's and an album's folder, a photo's name). Each must stay one name inside the folder
// above it: a name that is empty, "." or "..", or holds "/" or "\" would let a transfer (which
// resolves such segments itself) or the web server reach a place outside the root. The same
// holds for the name as a server or a transfer library reads it once its percent escapes are
// decoded ("%2e%2e", "%2F"), as often as they decode. Control characters cannot stand in a
// server's command either.

// True when the UTF-8 or UTF-16 text may stand as one folder or file name below the root.
bool IsSitePathSegment(std::string_view name);
bool IsSitePathSegment(std::u16string_view name);

// True when every segment of a percent-encoded path below the root (beginning with "/") is such
// a name.
bool StaysBelowUploadRoot(std::string_view encoded_path);
