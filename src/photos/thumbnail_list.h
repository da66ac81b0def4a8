#pragma once

#include <QImage>
#include <QSize>

#include <string_view>
#include <vector>

// The thumbnails of one album editor: 64 × 48 pixels, 24-bit colour, made once when a photo is
// added and then only copied when a line is drawn. A thumbnail stays in the list after its line
// is removed; indexes never change.
class CThumbnailList {
  public:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;
    static constexpr int kGrowth = 16;

    CThumbnailList();

    // The picture file stretched into a thumbnail (no aspect-ratio correction); a file that cannot
    // be decoded gives a black one.
    static QImage MakeThumbnail(std::u16string_view path);

    // Makes the thumbnail of the file, adds it and returns its index.
    int AddFromFile(std::u16string_view path);
    // Adds a thumbnail made by MakeThumbnail and returns its index.
    int Add(const QImage& thumbnail);
    int Count() const { return static_cast<int>(images_.size()); }
    // The thumbnail with the index; a null image for an index that is not in the list.
    const QImage& At(int index) const;

  private:
    std::vector<QImage> images_;
};
