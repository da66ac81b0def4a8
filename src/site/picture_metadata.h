#pragma once

#include <filesystem>

// The metadata (EXIF, IPTC, XMP) of a picture file as a photo site treats it before showing the
// picture: the position where it was taken (GPS) and what names the camera or its owner (serial
// numbers of body and lens, owner names, also inside the maker's notes) are private; everything
// else (date, camera model, exposure, copyright, author) is kept. Read and written with exiv2,
// which edits metadata without touching the pixels.
//
// A format whose metadata exiv2 cannot write (GIF, BMP) is still searched for an XMP packet, so
// that private tags in it are known (and, since they cannot be removed, the picture not sent).
//
// Callable from any thread.
struct CPictureMetadata {
    // False when the file is not a picture exiv2 reads (or not there): the rest is then false.
    bool readable = false;
    bool has_location = false;
    bool has_identity = false;

    static CPictureMetadata Read(const std::filesystem::path& file);
};

// Removes the private tags from the file itself; the pixels stay as they are. False when the file
// could not be read or written.
bool RemovePrivateMetadata(const std::filesystem::path& file);

// Gives target (the picture of source re-encoded upright at width × height) the metadata of
// source without the private tags: orientation normal, the pixel size of target, and no embedded
// preview (it would show the picture as it was). False when either file could not be read or
// target not written.
bool CopyPublicMetadata(const std::filesystem::path& source, const std::filesystem::path& target,
                        int width, int height);
