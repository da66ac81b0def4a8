#include "site/picture_metadata.h"

#include <exiv2/exiv2.hpp>

#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>

namespace {

// exiv2 wants its XMP parser set up once before threads use it, and its warnings (about makers'
// notes it only half knows) are not the operator's business.
void StartExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// GPS tags of EXIF (their own folder, and the pointer to it) and of XMP (exif:GPS...).
bool IsLocation(const std::string& group, const std::string& tag) {
    return group == "GPSInfo" || tag.rfind("GPS", 0) == 0;
}

// Body, lens and internal serial numbers and the owner's name, by the names exiv2 gives them in
// EXIF (Exif.Photo.BodySerialNumber, Exif.Image.CameraSerialNumber, Exif.Canon.OwnerName,
// Exif.Nikon3.SerialNumber, ...) and XMP (aux:SerialNumber, aux:OwnerName, exifEX:...).
bool IsIdentity(const std::string& tag) {
    return Contains(tag, "SerialNumber") || Contains(tag, "OwnerName");
}

struct Found {
    bool location = false;
    bool identity = false;
};

// Removes the private entries of one kind of metadata; tells what there was.
template <typename Data>
Found RemovePrivate(Data& data) {
    Found found;
    for (auto entry = data.begin(); entry != data.end();) {
        const std::string group = entry->groupName();
        const std::string tag = entry->tagName();
        const bool location = IsLocation(group, tag);
        const bool identity = IsIdentity(tag);
        found.location = found.location || location;
        found.identity = found.identity || identity;
        entry = location || identity ? data.erase(entry) : std::next(entry);
    }
    return found;
}

// Sets a number that the metadata already holds; one it does not hold is not added.
template <typename Data, typename Key, typename Number>
void SetIfPresent(Data& data, const char* name, Number value) {
    const auto entry = data.findKey(Key(name));
    if (entry != data.end()) {
        entry->setValue(std::to_string(value));
    }
}

// The XMP packet of a file whose format exiv2 reads no XMP from (GIF, BMP): a packet is stored as
// plain text (in GIF, as the XMP specification has it, not cut into sub-blocks), so it is found
// by its wrapper. Empty when there is none.
std::string LooseXmpPacket(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t start = bytes.find("<x:xmpmeta");
    const std::string end_tag = "</x:xmpmeta>";
    const std::size_t end = start == std::string::npos ? start : bytes.find(end_tag, start);
    if (end == std::string::npos) {
        return start == std::string::npos ? std::string() : bytes.substr(start);
    }
    return bytes.substr(start, end + end_tag.size() - start);
}

}  // namespace

CPictureMetadata CPictureMetadata::Read(const std::filesystem::path& file) {
    StartExiv2();
    CPictureMetadata metadata;
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        if (!image.get()) {
            return metadata;
        }
        image->readMetadata();
        Exiv2::ExifData exif = image->exifData();
        Exiv2::XmpData xmp = image->xmpData();
        const Found in_exif = RemovePrivate(exif);
        Found in_xmp = RemovePrivate(xmp);
        if (!image->supportsMetadata(Exiv2::mdXmp)) {
            // exiv2 neither reads nor writes this format's XMP; a packet that cannot be read is
            // taken to hold a position, so the picture is not sent with it.
            const std::string packet = LooseXmpPacket(file);
            Exiv2::XmpData loose;
            if (!packet.empty() && Exiv2::XmpParser::decode(loose, packet) != 0) {
                in_xmp.location = true;
            } else {
                const Found in_packet = RemovePrivate(loose);
                in_xmp.location = in_xmp.location || in_packet.location;
                in_xmp.identity = in_xmp.identity || in_packet.identity;
            }
        }
        metadata.readable = true;
        metadata.has_location = in_exif.location || in_xmp.location;
        metadata.has_identity = in_exif.identity || in_xmp.identity;
    } catch (const std::exception&) {
        return CPictureMetadata{};
    }
    return metadata;
}

bool RemovePrivateMetadata(const std::filesystem::path& file) {
    StartExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(file.string());
        if (!image.get()) {
            return false;
        }
        image->readMetadata();
        RemovePrivate(image->exifData());
        RemovePrivate(image->xmpData());
        image->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CopyPublicMetadata(const std::filesystem::path& source, const std::filesystem::path& target,
                        int width, int height) {
    StartExiv2();
    try {
        auto from = Exiv2::ImageFactory::open(source.string());
        auto to = Exiv2::ImageFactory::open(target.string());
        if (!from.get() || !to.get()) {
            return false;
        }
        from->readMetadata();
        to->readMetadata();
        Exiv2::ExifData exif = from->exifData();
        Exiv2::XmpData xmp = from->xmpData();
        RemovePrivate(exif);
        RemovePrivate(xmp);
        if (exif.empty() && xmp.empty() && from->iptcData().empty()) {
            // Nothing to carry over (and some formats, BMP, cannot be given any).
            return true;
        }
        Exiv2::ExifThumb(exif).erase();
        SetIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.Orientation", 1);
        SetIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.PixelXDimension", width);
        SetIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.PixelYDimension", height);
        SetIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.ImageWidth", width);
        SetIfPresent<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Image.ImageLength", height);
        SetIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.tiff.Orientation", 1);
        SetIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelXDimension", width);
        SetIfPresent<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.exif.PixelYDimension", height);
        to->setExifData(exif);
        to->setIptcData(from->iptcData());
        to->setXmpData(xmp);
        to->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
