#pragma once

#include <string>
#include <string_view>
#include <vector>

// The photo list of an album is stored in its "filename" column as the file names joined by "|"
// (a.jpg|b.jpg|c.jpg): no folders, no leading or trailing "|".

// The character that joins the stored names; a name that holds it cannot be stored.
inline constexpr char16_t kPhotoNameSeparator = u'|';

// True when the stored list gives the name back unchanged: it is not empty and does not hold
// the separator.
bool IsStorablePhotoName(std::u16string_view name);

// The names of a stored list in order; empty pieces are dropped.
std::vector<std::u16string> SplitPhotoNames(std::u16string_view stored);

// The stored form of the names: each followed by "|", the last "|" removed; empty for no names.
std::u16string JoinPhotoNames(const std::vector<std::u16string>& names);

// The site address of one photo (string 191): the server, the folder of the album's category,
// the album's own folder and the file name. The folders and the name are percent-encoded
// (EncodeUrlPath), so the server receives exactly them, whatever characters they hold; a "/" in
// them still separates folders. An empty folder leaves an empty segment.
std::u16string PhotoAddress(std::u16string_view server, std::u16string_view category_path,
                            std::u16string_view album_path, std::u16string_view name);

// The photo's path on the site below the site's root, as its address names it:
// "/photo/images/<category>/<album>/<name>", percent-encoded as in PhotoAddress.
std::string PhotoSitePath(std::u16string_view category_path, std::u16string_view album_path,
                          std::u16string_view name);

// The file name of a local path: what follows its last "/" (the whole text when there is none).
std::u16string PhotoNameOfPath(std::u16string_view path);
