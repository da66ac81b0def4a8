#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

class QSizeGrip;

// How a control follows the form when the form grows or shrinks.
enum class Anchor {
    kFixed,             // keeps its place and size
    kMoveDown,          // follows the bottom edge
    kMoveRight,         // follows the right edge
    kMoveRightAndDown,  // follows the bottom-right corner
    kWiden,             // stretches with the width
    kWidenAndLengthen,  // stretches with width and height
    kLengthen,          // stretches with the height
};

// The resize behaviour of a form: each control registered with its anchor keeps the geometry it
// had when the form was laid out, shifted or stretched by how much the form's size changed since
// then. A size grip sits in the bottom-right corner.
class CResizeMap {
  public:
    explicit CResizeMap(QWidget* form);

    void Add(QWidget* control, Anchor anchor);
    // Records the form's current size and every control's geometry as the starting point.
    void Start();
    void Apply();
    // The smallest size the form may take from its starting size: every control that stretches
    // keeps at least its own smallest size, none reaches past the form's edges, and no two that
    // stood apart at the start come to overlap or touch.
    QSize MinimumSize() const;

  private:
    struct Entry {
        QPointer<QWidget> control;
        Anchor anchor;
        QRect start;
    };
    static QRect Follow(const Entry& entry, int dx, int dy);
    // Whether the controls still stand as they should in a form shrunk by -dx, -dy.
    bool HoldsAt(int dx, int dy) const;

    QWidget* form_;
    QSize start_size_;
    QSizeGrip* grip_ = nullptr;
    std::vector<Entry> entries_;
};
