/*
 * Works out the rectangles of the cells and caption boxes once, in the constructor, after which
 * drawing, hit testing and tool tips read those same rectangles. Pointer moves and arrow keys go
 * through SetHighlighted, which repaints and emits Highlight. Left releases, the choosing keys,
 * Escape, right or outside presses and hiding go through Finish, which emits Closed. finished_ is
 * never cleared, so one object serves one opening. ShowFor comes after construction because it
 * places the window by the size fixed in Layout.
 */
#include "site/colour_popup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>

#include "site/colour_palette.h"

namespace {

// Red sits in the lowest byte and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor ToColor(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// 207/256 of the menu colour and 48/256 of the highlight colour: the fill of the current item.
QColor CurrentItemFill(const QColor& menu, const QColor& highlight) {
    // The weights add up to 255, so two channels of 255 give 254 and the result stays in range;
    // menu 240 with highlight 48 gives 51984 / 256 = 203.
    const auto mix = [](int a, int b) { return (a * 207 + b * 48) / 256; };
    return QColor(mix(menu.red(), highlight.red()), mix(menu.green(), highlight.green()),
                  mix(menu.blue(), highlight.blue()));
}

QFont MenuFont() {
    return QApplication::font("QMenu");
}

// An empty caption gives an empty size, which makes Layout leave that box's rectangle unset and
// HasItem answer false for it.
QSize CaptionBoxSize(const QString& caption) {
    if (caption.isEmpty()) {
        return QSize(0, 0);
    }
    const QFontMetrics metrics(MenuFont());
    return QSize(metrics.horizontalAdvance(caption) + CColourPopup::kCaptionPadding,
                 metrics.height() + CColourPopup::kCaptionPadding);
}

}  // namespace

CColourPopup::CColourPopup(const CColourPalette& palette, std::uint32_t current,
                           const QString& automatic_caption, const QString& more_caption,
                           QWidget* opener)
    : QWidget(opener, Qt::Popup | Qt::FramelessWindowHint), opener_(opener) {
    setObjectName(QStringLiteral("ColorPicker"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without tracking, move events would come only while a button is held, and plain hovering
    // would highlight nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(MenuFont());
    setPalette(QApplication::palette("QMenu"));
    // The names and colours are kept in the window's own list, so later drawing and hit testing do
    // not go back to the palette object.
    for (const CColourPalette::Entry& entry : palette.Entries()) {
        entries_.push_back({entry.name, entry.colour});
    }
    automatic_caption_ = automatic_caption;
    more_caption_ = more_caption;
    // Layout counts the entries for its rows, and HasItem below looks at the rectangles it sets,
    // so it has to run between the two.
    Layout(automatic_caption, more_caption);

    const int cell = palette.IndexOf(current);
    if (cell >= 0) {
        current_item_ = cell;
    } else if (current == 0xFF000000u) {
        // The automatic value is looked for among the cells first; without a cell or a box of its
        // own, nothing is marked as current.
        current_item_ = HasItem(kAutomaticItem) ? kAutomaticItem : kNoItem;
    } else {
        current_item_ = HasItem(kMoreItem) ? kMoreItem : kNoItem;
    }
}

void CColourPopup::Layout(const QString& automatic_caption, const QString& more_caption) {
    // Rounds up so that a part-filled last row gets its full height: 17 entries make (17 + 7) / 8
    // = 3 rows.
    const int rows = (Count() + kColumns - 1) / kColumns;
    const QSize automatic = CaptionBoxSize(automatic_caption);
    const QSize more = CaptionBoxSize(more_caption);
    const int width = std::max({kColumns * kCellSize, automatic.width(), more.width()});

    int top = kEdge;
    if (!automatic.isEmpty()) {
        automatic_rect_ = QRect(kEdge, top, width, automatic.height());
        top += automatic.height();
    }
    // A caption wider than the 144 pixels of 8 cells widens the window, and the cells are centred
    // under it: with a width of 200 the grid starts at 2 + 56 / 2 = 30.
    grid_rect_ = QRect(kEdge + (width - kColumns * kCellSize) / 2, top, kColumns * kCellSize,
                       rows * kCellSize);
    top += grid_rect_.height();
    if (!more.isEmpty()) {
        more_rect_ = QRect(kEdge, top, width, more.height());
        top += more.height();
    }
    setFixedSize(width + 2 * kEdge, top + kEdge);
}

QPoint CColourPopup::Placement(const QSize& size, const QRect& button, const QRect& screen) {
    // QRect::bottom() is the last row inside the button, hence the 1. On an area from 0 to 1920, a
    // window 148 wide for a button at 1900 would end at 2048, so it moves to 1772.
    QPoint position(button.left(), button.bottom() + 1);
    if (position.x() + size.width() > screen.x() + screen.width()) {
        position.setX(screen.x() + screen.width() - size.width());
    }
    // Tested after the right edge so that a window wider than the area ends up with its left side
    // visible.
    if (position.x() < screen.x()) {
        position.setX(screen.x());
    }
    if (position.y() + size.height() > screen.y() + screen.height()) {
        position.setY(button.top() - size.height());
    }
    return position;
}

void CColourPopup::ShowFor(const QRect& button) {
    // The centre can lie on no screen, for example when the button is partly dragged off; the
    // opener's own screen is the fallback, and with neither the window goes below the button
    // unadjusted.
    QScreen* screen = QGuiApplication::screenAt(button.center());
    if (screen == nullptr && opener_ != nullptr) {
        screen = opener_->screen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    move(area.isEmpty() ? button.bottomLeft() + QPoint(0, 1) : Placement(size(), button, area));
    show();
    activateWindow();
    setFocus(Qt::PopupFocusReason);
}

bool CColourPopup::HasItem(int item) const {
    if (item == kAutomaticItem) {
        return !automatic_rect_.isEmpty();
    }
    if (item == kMoreItem) {
        return !more_rect_.isEmpty();
    }
    return item >= 0 && item < Count();
}

QRect CColourPopup::ItemRect(int item) const {
    if (item == kAutomaticItem) {
        return automatic_rect_;
    }
    if (item == kMoreItem) {
        return more_rect_;
    }
    if (item < 0 || item >= Count()) {
        return QRect();
    }
    // Cells run row by row: item 10 is in column 2 of row 1, 36 pixels right of and 18 below the
    // grid's corner.
    return QRect(grid_rect_.left() + (item % kColumns) * kCellSize,
                 grid_rect_.top() + (item / kColumns) * kCellSize, kCellSize, kCellSize);
}

int CColourPopup::ItemAt(const QPoint& position) const {
    for (const int box : {kAutomaticItem, kMoreItem}) {
        if (HasItem(box) && ItemRect(box).contains(position)) {
            return box;
        }
    }
    // This has to come before the divisions, which round towards zero: a point up to 17 pixels
    // left of the grid would otherwise count as column 0.
    if (!grid_rect_.contains(position)) {
        return kNoItem;
    }
    const int item = ((position.y() - grid_rect_.top()) / kCellSize) * kColumns +
                     (position.x() - grid_rect_.left()) / kCellSize;
    // The grid rectangle covers whole rows, so with 17 entries the places 17 to 23 lie inside it
    // but hold no cell.
    return item < Count() ? item : kNoItem;
}

QString CColourPopup::ToolTipOf(int item) const {
    return item >= 0 && item < Count() ? entries_[item].name : QString();
}

std::uint32_t CColourPopup::ColourOf(int item) const {
    return item >= 0 && item < Count() ? entries_[item].colour : 0xFF000000u;
}

int CColourPopup::FirstItem() const {
    if (HasItem(kAutomaticItem)) {
        return kAutomaticItem;
    }
    return Count() > 0 ? 0 : (HasItem(kMoreItem) ? kMoreItem : kNoItem);
}

int CColourPopup::LastItem() const {
    if (HasItem(kMoreItem)) {
        return kMoreItem;
    }
    return Count() > 0 ? Count() - 1 : (HasItem(kAutomaticItem) ? kAutomaticItem : kNoItem);
}

int CColourPopup::Neighbour(int step) const {
    // The items in keyboard order, going round: automatic box, the cells, more box.
    QList<int> order;
    if (HasItem(kAutomaticItem)) {
        order.push_back(kAutomaticItem);
    }
    for (int i = 0; i < Count(); ++i) {
        order.push_back(i);
    }
    if (HasItem(kMoreItem)) {
        order.push_back(kMoreItem);
    }
    if (order.isEmpty()) {
        return kNoItem;
    }
    const int size = static_cast<int>(order.size());
    const auto around = [&](int item, int direction) {
        const int at = static_cast<int>(order.indexOf(item));
        // Adding size before the remainder keeps the index from going negative: one back from
        // place 0 of 18 is 17, the last place.
        return order[(at + direction + size) % size];
    };
    if (highlighted_ == kNoItem) {
        return step > 0 ? FirstItem() : LastItem();
    }
    // From a caption box each arrow key moves one place in the order, Up and Down included, since
    // a box has no column to keep.
    if (highlighted_ < 0) {
        return around(highlighted_, step > 0 ? 1 : -1);
    }
    const int target = highlighted_ + step;
    // Leaving the cells at either end goes to the next place in the order and loses the column.
    // With 16 cells, Up from cell 3 gives -5 and lands on the automatic box, or on the more box
    // when there is no automatic one; Down from cell 14 gives 22 and goes to what follows cell 15.
    if (target < 0) {
        return around(0, -1);
    }
    if (target >= Count()) {
        return around(Count() - 1, 1);
    }
    return target;
}

void CColourPopup::SetHighlighted(int item) {
    // Moves within one cell stop here, so Highlight is emitted only on a real change.
    if (item == highlighted_) {
        return;
    }
    highlighted_ = item;
    update();
    emit Highlight(item);
}

void CColourPopup::Finish(int item) {
    if (finished_) {
        return;
    }
    // Set before hide(), which runs hideEvent and so comes back into Finish with kNoItem;
    // otherwise that call would report no choice ahead of the chosen item.
    finished_ = true;
    hide();
    emit Closed(item);
}

void CColourPopup::mouseMoveEvent(QMouseEvent* event) {
    SetHighlighted(ItemAt(event->position().toPoint()));
}

void CColourPopup::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        Finish(kNoItem);
        return;
    }
    if (!rect().contains(position)) {
        // A press on the button that opened the palette only closes it; it must not reach the
        // button again and reopen the palette.
        if (opener_ != nullptr &&
            opener_->rect().contains(opener_->mapFromGlobal(event->globalPosition().toPoint()))) {
            setAttribute(Qt::WA_NoMouseReplay);
        }
        Finish(kNoItem);
    }
}

void CColourPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The item under the pointer at release counts, not the one pressed. A release on the edge
        // or on an empty place closes the window without a choice.
        Finish(ItemAt(event->position().toPoint()));
    }
}

void CColourPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            SetHighlighted(Neighbour(-1));
            break;
        case Qt::Key_Right:
            SetHighlighted(Neighbour(1));
            break;
        case Qt::Key_Up:
            SetHighlighted(Neighbour(-kColumns));
            break;
        case Qt::Key_Down:
            SetHighlighted(Neighbour(kColumns));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // The highlight counts here, not the mark of the current value: with nothing
            // highlighted the window closes without a choice.
            Finish(highlighted_);
            break;
        case Qt::Key_Escape:
            Finish(kNoItem);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CColourPopup::hideEvent(QHideEvent* event) {
    // Closed some other way (a click elsewhere, the window system): no choice.
    Finish(kNoItem);
    QWidget::hideEvent(event);
}

bool CColourPopup::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int item = ItemAt(help->pos());
        // Only cells have names to show; the boxes and kNoItem are negative. Passing the cell's
        // rectangle lets the tip vanish when the pointer leaves that cell.
        if (item >= 0) {
            QToolTip::showText(help->globalPos(), ToolTipOf(item), this, ItemRect(item));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void CColourPopup::DrawItem(QPainter& painter, int item) {
    const QPalette& colours = palette();
    const QRect box = ItemRect(item);
    const QColor menu = colours.color(QPalette::Window);
    const QColor highlight = colours.color(QPalette::Highlight);
    const bool highlighted = item == highlighted_;
    const bool current = item == current_item_;

    painter.fillRect(box, menu);
    if (highlighted || current) {
        painter.fillRect(box, highlighted ? highlight : CurrentItemFill(menu, highlight));
        painter.setPen(highlight);
        // The painter is shared by all items and still holds the last swatch's brush, which would
        // fill this frame.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
    if (item >= 0) {
        const QRect swatch =
            box.adjusted(kSwatchMargin, kSwatchMargin, -kSwatchMargin, -kSwatchMargin);
        painter.setPen(colours.color(QPalette::Dark));
        painter.setBrush(ToColor(entries_[item].colour));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        return;
    }
    painter.setPen(colours.color(highlighted ? QPalette::HighlightedText : QPalette::WindowText));
    painter.drawText(box, Qt::AlignCenter,
                     item == kAutomaticItem ? automatic_caption_ : more_caption_);
}

void CColourPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // A raised edge around the window.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());
    // The two rings, each one pixel wide, take up exactly the kEdge that Layout leaves free around
    // the contents.
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(inner.topLeft(), inner.topRight());
    painter.drawLine(inner.topLeft(), inner.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(inner.bottomLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomRight());

    for (const int box : {kAutomaticItem, kMoreItem}) {
        if (HasItem(box)) {
            DrawItem(painter, box);
        }
    }
    for (int i = 0; i < Count(); ++i) {
        DrawItem(painter, i);
    }
}
