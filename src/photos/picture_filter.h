#pragma once

#include <string>
#include <string_view>
#include <vector>

// Turns a file-type filter written as the numbered strings hold it ("description|patterns|..."
// pairs, patterns separated by ";", ended by an empty description, as in string 192) into the
// entries of a file dialog's filter list: "description (pattern pattern ...)". A description that
// already ends with its patterns in brackets keeps only the text before them, so the patterns
// appear once. "*.*" becomes "*", so that files without an extension count as all files too.
std::vector<std::u16string> FileDialogFilters(std::u16string_view resource);

// True when name matches one of the patterns of the filter's first entry (in string 192, all
// picture files: *.bmp;*.jpg;...), ignoring the case of ASCII letters: the files that a chooser
// shows first.
bool IsPictureFileName(std::u16string_view resource, std::u16string_view name);
