#pragma once

#include <QImage>
#include <QSize>

#include <string_view>

// Decodes the picture file at path (the format is told by the content, not the name) into a
// 32-bit bitmap, turned upright as its EXIF orientation says (a picture stored on its side comes
// with width and height swapped). On failure (no such file, a format the reader
// does not know, damaged or foreign content) it returns false and leaves bitmap as it was.
// The image reader's format list is loaded once, on the first call; when no picture format at
// all is available every load fails.
//
// With shrink_to given, a picture larger than it is decoded at a smaller size that still covers
// it (width and height both at least as large, the proportions kept): a JPEG decoder shrinks as
// it decodes, so a thumbnail of a camera picture takes a fraction of the time and memory.
bool LoadImageFile(std::u16string_view path, QImage& bitmap, QSize shrink_to = QSize());
