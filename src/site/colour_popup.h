#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>

class CColourPalette;

// The palette window of the colour picker: a borderless pop-up of colour cells, 8 to a row, with
// an optional "automatic" box above them and an optional "more colours" box below. It tracks the
// mouse and the keyboard while open and reports what the pointer or the arrow keys highlight and,
// once, how it closed.
class CColourPopup : public QWidget {
    Q_OBJECT

  public:
    // Items: the cells are 0 to count - 1; the boxes and "nothing" have these numbers.
    static constexpr int kNoItem = -1;
    static constexpr int kAutomaticItem = -2;
    static constexpr int kMoreItem = -3;

    static constexpr int kColumns = 8;
    static constexpr int kCellSize = 18;
    static constexpr int kSwatchMargin = 2;
    static constexpr int kCaptionPadding = 10;
    static constexpr int kEdge = 2;

    // An empty caption leaves its box out. The current value marks its cell (or the automatic
    // box for the automatic value, or the more box for a colour that is not in the palette).
    CColourPopup(const CColourPalette& palette, std::uint32_t current,
                 const QString& automatic_caption, const QString& more_caption, QWidget* opener);

    // Where a pop-up of this size goes: below the button, moved left when it passes the right
    // edge of the screen area, right when it starts left of it, and above the button when it
    // passes the bottom edge.
    static QPoint Placement(const QSize& size, const QRect& button, const QRect& screen);
    // Shows the window for the button at the given screen rectangle and starts tracking.
    void ShowFor(const QRect& button);

    int Count() const { return static_cast<int>(entries_.size()); }
    int Highlighted() const { return highlighted_; }
    int CurrentItem() const { return current_item_; }
    bool HasItem(int item) const;
    // The item's rectangle in the window; empty for an item that is not shown.
    QRect ItemRect(int item) const;
    int ItemAt(const QPoint& position) const;
    QString ToolTipOf(int item) const;
    std::uint32_t ColourOf(int item) const;

  signals:
    // The highlighted item changed (pointer or arrow keys); kNoItem when nothing is.
    void Highlight(int item);
    // The window closed: with the chosen item, or kNoItem without a choice. Sent once.
    void Closed(int item);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Cell {
        QString name;
        std::uint32_t colour;
    };

    void Layout(const QString& automatic_caption, const QString& more_caption);
    void SetHighlighted(int item);
    // The item reached from the highlighted one by an arrow key: step is -1 or +1 for Left and
    // Right, -kColumns or +kColumns for Up and Down.
    int Neighbour(int step) const;
    int FirstItem() const;
    int LastItem() const;
    void Finish(int item);
    void DrawItem(QPainter& painter, int item);

    QList<Cell> entries_;
    QString automatic_caption_;
    QString more_caption_;
    QRect automatic_rect_;
    QRect more_rect_;
    QRect grid_rect_;
    QWidget* opener_ = nullptr;
    int highlighted_ = kNoItem;
    int current_item_ = kNoItem;
    bool finished_ = false;
};
