#pragma once

#include <QImage>

#include <string_view>

// Decodes the picture file at path (the format is told by the content, not the name) into a
// 32-bit bitmap, turned upright as its EXIF orientation says (a picture stored on its side comes
// with width and height swapped). On failure (no such file, a format the reader
// does not know, damaged or foreign content) it returns false and leaves bitmap as it was.
// The image reader's format list is loaded once, on the first call; when no picture format at
// all is available every load fails.
bool LoadImageFile(std::u16string_view path, QImage& bitmap);
