/*
 * Converts between an album's stored name list and separate names, and builds the web address of a
 * photo from its folders and name. The site path is cut out of that same address, so the two
 * cannot drift apart.
 */
#include "photos/photo_names.h"

#include "data/sql_format.h"
#include "data/string_table.h"
#include "data/url_path.h"
#include "data/utf.h"

namespace {

constexpr int kPhotoAddress = 191;

}  // namespace

std::vector<std::u16string> SplitPhotoNames(std::u16string_view stored) {
    std::vector<std::u16string> names;
    std::size_t start = 0;
    while (start <= stored.size()) {
        std::size_t end = stored.find(kPhotoNameSeparator, start);
        if (end == std::u16string_view::npos) {
            end = stored.size();
        }
        // For "a.jpg||b.jpg" the pieces are 0 to 5, 6 to 6 and 7 to 12; the middle one is dropped,
        // and start becomes 13, past the size of 12, which ends the loop.
        if (end > start) {
            names.emplace_back(stored.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

bool IsStorablePhotoName(std::u16string_view name) {
    return !name.empty() && name.find(kPhotoNameSeparator) == std::u16string_view::npos;
}

// Names are not checked here: one holding the separator would be split in two on reading, so test
// with IsStorablePhotoName first.
std::u16string JoinPhotoNames(const std::vector<std::u16string>& names) {
    std::u16string stored;
    for (const std::u16string& name : names) {
        stored += name;
        stored += kPhotoNameSeparator;
    }
    if (!stored.empty()) {
        stored.pop_back();
    }
    return stored;
}

std::u16string PhotoAddress(std::u16string_view server, std::u16string_view category_path,
                            std::u16string_view album_path, std::u16string_view name) {
    return SqlFormat(CStringTable::Get(kPhotoAddress),
                     {std::u16string(server), EncodeUrlPath(category_path),
                      EncodeUrlPath(album_path), EncodeUrlPath(name)});
}

std::string PhotoSitePath(std::u16string_view category_path, std::u16string_view album_path,
                          std::u16string_view name) {
    // The address's path, whatever server it names.
    const std::u16string address = PhotoAddress(u"host", category_path, album_path, name);
    const std::size_t host = address.find(u"//");
    // Skips the "//" so that the slash found is the one after the host.
    const std::size_t path = address.find(u'/', host == std::u16string::npos ? 0 : host + 2);
    return ToUtf8(path == std::u16string::npos ? std::u16string() : address.substr(path));
}

std::u16string PhotoNameOfPath(std::u16string_view path) {
    const std::size_t slash = path.rfind(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}
