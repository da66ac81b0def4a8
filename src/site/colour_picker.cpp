/*
 * Implements a button that shows a colour and opens a palette popup to change it. OpenPalette
 * stores the current colour in remembered_ and connects the popup; OnHighlight may then change
 * colour_ as the pointer moves, and OnClosed takes the choice or goes back to remembered_. popup_
 * is set while the palette is open, which prevents a second one and keeps the button drawn
 * pressed. On closing, listeners get kCloseUp and then kChosen or kNotChosen, after any kChanged.
 */
#include "site/colour_picker.h"

#include <QColorDialog>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "site/colour_palette.h"
#include "site/colour_popup.h"

namespace {

std::optional<QColor> RunStandardColourDialog(QWidget* parent, const QColor& start) {
    QColorDialog dialog(start, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.selectedColor();
}

constexpr int kArrowWidth = 7;

}  // namespace

CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent),
      // The colour of the area behind the document windows.
      default_colour_(palette().color(QPalette::Dark)),
      automatic_caption_(CColourPalette::Standard().AutomaticCaption()),
      more_caption_(CColourPalette::Standard().MoreCaption()),
      colour_dialog_(RunStandardColourDialog) {
    connect(this, &QPushButton::clicked, this, &CColourPicker::OpenPalette);
}

CColourPicker::~CColourPicker() {
    // A palette still open goes away without a choice and without notifying a half-destroyed
    // button.
    if (popup_ != nullptr) {
        popup_->disconnect(this);
        delete popup_;
    }
}

// Sends no notification, unlike ChangeValue, so code that sets the colour does not hear of its own
// change.
void CColourPicker::SetColour(std::uint32_t colour) {
    colour_ = colour;
    update();
}

void CColourPicker::SetDefaultColour(const QColor& colour) {
    default_colour_ = colour;
    update();
}

void CColourPicker::SetColourDialog(ColourDialog dialog) {
    // An empty function brings back the standard dialog, so colour_dialog_ can be called without a
    // check.
    colour_dialog_ = dialog ? std::move(dialog) : ColourDialog(RunStandardColourDialog);
}

QColor CColourPicker::ToQColor(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Packs red lowest, as ToQColor reads it; alpha is dropped and the top byte is zero.
std::uint32_t CColourPicker::FromQColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return static_cast<std::uint32_t>(rgb.red()) | static_cast<std::uint32_t>(rgb.green()) << 8 |
           static_cast<std::uint32_t>(rgb.blue()) << 16;
}

void CColourPicker::OpenPalette() {
    if (popup_ != nullptr) {
        return;
    }
    // Sent before remembered_ is taken, so a colour that a directly connected listener sets here
    // becomes the one to go back to.
    emit Notification(kDropDown, colour_, true);
    remembered_ = colour_;
    popup_ = new CColourPopup(CColourPalette::Standard(), colour_, automatic_caption_,
                              more_caption_, this);
    connect(popup_, &CColourPopup::Highlight, this, &CColourPicker::OnHighlight);
    connect(popup_, &CColourPopup::Closed, this, &CColourPicker::OnClosed);
    popup_->ShowFor(QRect(mapToGlobal(QPoint(0, 0)), size()));
    update();
}

void CColourPicker::ChangeValue(std::uint32_t colour) {
    if (colour == colour_) {
        return;
    }
    colour_ = colour;
    update();
    emit Notification(kChanged, colour_, true);
}

void CColourPicker::OnHighlight(int item) {
    // With live tracking off, moving over the cells changes nothing and the colour is settled in
    // OnClosed.
    if (!live_tracking_ || popup_ == nullptr) {
        return;
    }
    if (item >= 0) {
        ChangeValue(popup_->ColourOf(item));
    } else if (item == CColourPopup::kAutomaticItem) {
        ChangeValue(kAutomatic);
    } else {
        // Nothing, or the more box: no colour under the pointer.
        ChangeValue(remembered_);
    }
}

// Cells are numbered from 0 and the two boxes have negative codes. Cancelling the colour dialog,
// or getting an invalid colour from it, counts as no choice.
std::optional<std::uint32_t> CColourPicker::ChoiceFor(int item) {
    if (item >= 0) {
        return popup_ != nullptr ? std::optional(popup_->ColourOf(item)) : std::nullopt;
    }
    if (item == CColourPopup::kAutomaticItem) {
        return kAutomatic;
    }
    if (item == CColourPopup::kMoreItem) {
        // kAutomatic stands for the default colour, so the dialog starts from that one.
        const QColor start =
            ToQColor(remembered_ == kAutomatic ? FromQColor(default_colour_) : remembered_);
        const std::optional<QColor> picked = colour_dialog_(window(), start);
        if (picked && picked->isValid()) {
            return FromQColor(*picked);
        }
    }
    return std::nullopt;
}

void CColourPicker::OnClosed(int item) {
    // Resolved before the popup is let go, since a cell's colour is read from it. popup_ also
    // stays set while the colour dialog runs, so OpenPalette does nothing meanwhile.
    const std::optional<std::uint32_t> choice = ChoiceFor(item);
    if (popup_ != nullptr) {
        // This runs inside the popup's own Closed signal, where an immediate delete would destroy
        // the sender while it is still emitting.
        popup_->deleteLater();
        popup_ = nullptr;
    }
    int end_code = kNotChosen;
    if (choice) {
        colour_ = *choice;
        // Compared with the colour at opening, so a choice that live tracking has already
        // announced is announced once more here.
        if (colour_ != remembered_) {
            emit Notification(kChanged, colour_, true);
        }
        end_code = kChosen;
    } else if (colour_ != remembered_) {
        // Live tracking had moved the colour and nothing was chosen, so listeners must hear of the
        // way back too.
        colour_ = remembered_;
        emit Notification(kChanged, colour_, true);
    }
    emit Notification(kCloseUp, colour_, choice.has_value());
    emit Notification(end_code, colour_, choice.has_value());
    update();
}

void CColourPicker::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool pushed = isDown() || popup_ != nullptr;
    if (pushed) {
        // Set by hand, because the button itself is no longer down once the mouse is released over
        // an open palette.
        option.state |= QStyle::State_Sunken;
        option.state &= ~QStyle::State_Raised;
    }
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }

    QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (pushed) {
        inside.translate(1, 1);
    }
    const bool enabled = isEnabled();
    // The down-pointing arrow at the right.
    const int arrow_left = inside.right() - kArrowWidth;
    // With a width of 7 the triangle starts 7 / 4 = 1 pixel above the middle and its tip is 7 / 2
    // = 3 pixels below its top, which centres it roughly.
    const int arrow_top = inside.center().y() - kArrowWidth / 4;
    const QPolygon arrow({QPoint(arrow_left, arrow_top),
                          QPoint(arrow_left + kArrowWidth - 1, arrow_top),
                          QPoint(arrow_left + kArrowWidth / 2, arrow_top + kArrowWidth / 2)});
    const QColor arrow_colour = enabled ? palette().color(QPalette::ButtonText)
                                        : palette().color(QPalette::Disabled, QPalette::ButtonText);
    painter.setPen(arrow_colour);
    painter.setBrush(arrow_colour);
    painter.drawPolygon(arrow);

    // An etched line left of the arrow.
    const int line_x = arrow_left - 4;
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(line_x, inside.top(), line_x, inside.bottom());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(line_x + 1, inside.top(), line_x + 1, inside.bottom());

    if (!enabled) {
        return;
    }
    const QRect swatch(inside.left(), inside.top(), line_x - 2 - inside.left(), inside.height());
    if (swatch.width() > 1 && swatch.height() > 1) {
        painter.setPen(Qt::black);
        painter.setBrush(colour_ == kAutomatic ? default_colour_ : ToQColor(colour_));
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so the shrinking keeps it inside the swatch.
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
}
