#pragma once

#include <string>
#include <string_view>

// A path taken from data (a folder of the site, a file name) made fit to stand in the path of a
// web address, so that the server receives exactly that path: every byte of its UTF-8 form that
// may not stand in a path segment as it is ("#", "?", "%", blanks, controls, non-ASCII, ...)
// becomes "%" and two upper-case hex digits. Letters, digits, "-._~", "!$&'()*+,;=", ":" and "@"
// stay as they are, and so does "/", which keeps separating folders.
std::u16string EncodeUrlPath(std::u16string_view path);
