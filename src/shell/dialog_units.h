#pragma once

#include <QRect>

class QWidget;

// Dialog layouts are written in dialog units: a quarter of the average character width
// horizontally and an eighth of the character height vertically, so forms scale with the font.
class CDialogUnits {
  public:
    explicit CDialogUnits(const QWidget* widget);

    int X(int units) const { return units * base_x_ / 4; }
    int Y(int units) const { return units * base_y_ / 8; }
    // The horizontal units that hold at least so many pixels.
    int UnitsX(int pixels) const { return (pixels * 4 + base_x_ - 1) / base_x_; }
    QRect Rect(int x, int y, int width, int height) const {
        return QRect(X(x), Y(y), X(width), Y(height));
    }

  private:
    int base_x_;
    int base_y_;
};
