#pragma once

#include <string>

// What was done to a picture before it went to the site, for its line in the album editor.
struct CPictureChanges {
    // Turned upright as its EXIF orientation says.
    bool rotated = false;
    // Scaled down from width × height (upright) to scaled_width × scaled_height; 0 when not.
    int width = 0;
    int height = 0;
    int scaled_width = 0;
    int scaled_height = 0;
    // The position where it was taken, or the camera's serial numbers and owner, removed.
    bool location_removed = false;
    bool identity_removed = false;

    bool Scaled() const { return scaled_width != 0; }
    bool Any() const { return rotated || Scaled() || location_removed || identity_removed; }
    // "旋转，缩小 6000×4000→1600×1067，已去除位置信息" from the numbered strings; empty when
    // nothing was done. Interface thread only (the string table).
    std::u16string Describe() const;
};
