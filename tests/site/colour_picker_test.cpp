/*
 * Drives a colour picker button and its popup palette with synthetic mouse and key events and
 * checks three things: the value, the highlighted item and the exact run of notifications. The
 * fixture puts one picker in a shown window and records each notification in a list, which a test
 * clears before it looks at a second round. Tests usually set a colour first, then open the
 * palette, act on it and compare, since the value at opening decides what is marked and what is
 * restored. Palette contents, keyboard walk, colour dialog, placement on the screen and painting
 * each have tests of their own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "site/colour_palette.h"
#include "site/colour_picker.h"
#include "site/colour_popup.h"

namespace {

// Colours are packed as 0x00BBGGRR, red in the lowest byte: 0x002068FF gives red 0xFF = 255, green
// 0x68 = 104, blue 0x20 = 32. Writing them in the order of a web colour would swap red and blue.
constexpr std::uint32_t kOrange = 0x002068FF;  // cell 9: 255,104,32
constexpr std::uint32_t kBlue = 0x00FF0000;    // cell 13
constexpr std::uint32_t kRed = 0x000000FF;     // cell 16
// Positions in the palette, counted from 0 along the rows of eight. They must stay in step with
// the colours above: cell 13 is row 1, column 5, and cell 16 starts row 2.
constexpr int kOrangeCell = 9;
constexpr int kBlueCell = 13;
constexpr int kRedCell = 16;

// One notification as received. The flag is true while the value stands or has been chosen, and
// false in the last two notes of a palette closed without a choice.
struct Note {
    int code;
    std::uint32_t colour;
    bool valid;
    // Compares field by field, so whole lists can be compared with EXPECT_EQ: a missing, extra or
    // reordered notification fails as surely as a wrong colour.
    bool operator==(const Note&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Note.
// Without it a failed comparison would show raw bytes; with it kOrange reads as 0x2068ff.
void PrintTo(const Note& note, std::ostream* out) {
    *out << std::hex << "{0x" << note.code << ", 0x" << note.colour << ", " << note.valid << "}";
}

class ColourPickerTest : public ::testing::Test {
  protected:
    // The picker is connected before any test touches it, so a list that begins with kDropDown
    // also proves that SetColour sends no notification of its own.
    void SetUp() override {
        window_.setLayout(new QVBoxLayout);
        picker_ = new CColourPicker(&window_);
        window_.layout()->addWidget(picker_);
        window_.resize(120, 40);
        window_.move(100, 100);
        window_.show();
        QObject::connect(picker_, &CColourPicker::Notification,
                         [this](int code, quint32 colour, bool valid) {
                             notes_.push_back({code, colour, valid});
                         });
    }

    // Clicks the button and returns the palette. It uses EXPECT because ASSERT macros return
    // without a value and cannot be used in a function that returns one; tests that go on to use
    // the pointer check it again with ASSERT_NE.
    CColourPopup* Open() {
        picker_->click();
        CColourPopup* popup = picker_->Popup();
        EXPECT_NE(popup, nullptr);
        if (popup != nullptr) {
            EXPECT_TRUE(popup->isVisible());
        }
        return popup;
    }

    // Delivers the event at once, so its effect can be checked on the next line. Position is in
    // the target's own coordinates.
    static void Send(QWidget* target, QEvent::Type type, QPoint position, Qt::MouseButton button) {
        // Qt reports the buttons held after the event: a press includes its own button, a release
        // no longer does, and a move here is made with none held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? button : Qt::NoButton;
        QMouseEvent event(type, position, target->mapToGlobal(position), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    static void Hover(CColourPopup* popup, int item) {
        Send(popup, QEvent::MouseMove, popup->ItemRect(item).center(), Qt::NoButton);
    }
    // Moves to the item first, as a real pointer would, so that it is highlighted before the
    // button is released over it. No press is sent: the release alone makes the choice.
    static void ReleaseOn(CColourPopup* popup, int item) {
        Hover(popup, item);
        Send(popup, QEvent::MouseButtonRelease, popup->ItemRect(item).center(), Qt::LeftButton);
    }
    static void Key(CColourPopup* popup, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(popup, &press);
    }

    QWidget window_;
    // Owned by window_ as its parent, so it is not deleted here.
    CColourPicker* picker_ = nullptr;
    std::vector<Note> notes_;
};

TEST_F(ColourPickerTest, PaletteHoldsTheFortyNamedColoursInOrder) {
    const CColourPalette& palette = CColourPalette::Standard();
    ASSERT_EQ(palette.Entries().size(), 40);
    EXPECT_EQ(palette.Entries()[0].name, "Black");
    EXPECT_EQ(palette.Entries()[kOrangeCell].colour, kOrange);
    EXPECT_EQ(palette.Entries()[20].name, "Aqua");
    // Aqua as red 0x7F = 127, green 0xFF = 255, blue 0xD4 = 212, a second check of the byte order.
    EXPECT_EQ(palette.Entries()[20].colour, 0x00D4FF7Fu);
    // The trailing blank is part of the name and is compared exactly; the tool tip below shows it
    // too.
    EXPECT_EQ(palette.Entries()[35].name, "Pale green ");
    EXPECT_EQ(palette.Entries()[39].name, "White");
    EXPECT_EQ(palette.Entries()[39].colour, 0x00FFFFFFu);
    EXPECT_EQ(palette.AutomaticCaption(), "Automatic");
    EXPECT_EQ(palette.MoreCaption(), "More Colors...");
    EXPECT_EQ(picker_->Colour(), CColourPicker::kAutomatic);

    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->objectName(), "ColorPicker");
    // Eight 18-pixel cells to a row, the boxes above and below the grid.
    EXPECT_EQ(popup->ItemRect(1).topLeft() - popup->ItemRect(0).topLeft(), QPoint(18, 0));
    // Item 8 lies straight under item 0, which fixes the row length at eight; the Up and Down keys
    // rely on the same step.
    EXPECT_EQ(popup->ItemRect(8).topLeft() - popup->ItemRect(0).topLeft(), QPoint(0, 18));
    EXPECT_EQ(popup->ItemRect(0).size(), QSize(18, 18));
    EXPECT_LE(popup->ItemRect(CColourPopup::kAutomaticItem).bottom(), popup->ItemRect(0).top());
    EXPECT_GE(popup->ItemRect(CColourPopup::kMoreItem).top(), popup->ItemRect(39).bottom());
    // ItemAt must undo ItemRect, or a click would choose another cell than the one drawn under it.
    EXPECT_EQ(popup->ItemAt(popup->ItemRect(35).center()), 35);

    const QPoint cell = popup->ItemRect(35).center();
    QHelpEvent help(QEvent::ToolTip, cell, popup->mapToGlobal(cell));
    QApplication::sendEvent(popup, &help);
    EXPECT_EQ(QToolTip::text(), "Pale green ");
    Key(popup, Qt::Key_Escape);
}

// The marked item shows the present value and is separate from the highlight. A colour outside the
// palette, such as 0x00123456, marks the box for more colours, or nothing when an empty caption
// has removed that box.
TEST_F(ColourPickerTest, CurrentValueMarksItsCellOrNone) {
    struct Case {
        std::uint32_t colour;
        QString more_caption;
        int marked;
    };
    const Case cases[] = {
        {kOrange, "More Colors...", kOrangeCell},
        {CColourPicker::kAutomatic, "More Colors...", CColourPopup::kAutomaticItem},
        {0x00123456, "More Colors...", CColourPopup::kMoreItem},
        {0x00123456, "", CColourPopup::kNoItem},
    };
    for (const Case& c : cases) {
        picker_->SetColour(c.colour);
        // The picker is shared by the cases, so the caption is set in each one; otherwise the
        // empty caption of one case would carry over to those after it.
        picker_->SetMoreCaption(c.more_caption);
        CColourPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->CurrentItem(), c.marked) << std::hex << c.colour;
        EXPECT_EQ(popup->HasItem(CColourPopup::kMoreItem), !c.more_caption.isEmpty());
        Key(popup, Qt::Key_Escape);
        EXPECT_EQ(picker_->Popup(), nullptr);
    }
}

TEST_F(ColourPickerTest, ChoosingTheCurrentColourSendsNoChange) {
    picker_->SetColour(kOrange);
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    ReleaseOn(popup, kOrangeCell);
    // Reads the palette after the choice has closed it, so the object must outlive its closing and
    // may not be deleted on the spot.
    EXPECT_FALSE(popup->isVisible());
    // Choosing the colour already set still counts as a choice: kChosen arrives and the flags stay
    // true, only kChanged is left out.
    EXPECT_EQ(notes_, (std::vector<Note>{{CColourPicker::kDropDown, kOrange, true},
                                         {CColourPicker::kCloseUp, kOrange, true},
                                         {CColourPicker::kChosen, kOrange, true}}));
    EXPECT_EQ(picker_->Colour(), kOrange);
}

TEST_F(ColourPickerTest, ChoosingAnotherItemChangesTheValue) {
    picker_->SetColour(kOrange);
    ReleaseOn(Open(), kBlueCell);
    // The value changes before the palette reports its closing, so a receiver of kCloseUp already
    // gets the new colour.
    EXPECT_EQ(notes_, (std::vector<Note>{{CColourPicker::kDropDown, kOrange, true},
                                         {CColourPicker::kChanged, kBlue, true},
                                         {CColourPicker::kCloseUp, kBlue, true},
                                         {CColourPicker::kChosen, kBlue, true}}));
    EXPECT_EQ(picker_->Colour(), kBlue);

    notes_.clear();
    CColourPopup* popup = Open();
    // The highlight is empty on opening even though the blue cell is marked as current, so Right
    // goes to the automatic box and not to cell 14.
    Key(popup, Qt::Key_Right);  // from nothing to the automatic box
    EXPECT_EQ(popup->Highlighted(), CColourPopup::kAutomaticItem);
    Key(popup, Qt::Key_Return);
    EXPECT_EQ(picker_->Colour(), CColourPicker::kAutomatic);
    EXPECT_EQ(notes_,
              (std::vector<Note>{{CColourPicker::kDropDown, kBlue, true},
                                 {CColourPicker::kChanged, CColourPicker::kAutomatic, true},
                                 {CColourPicker::kCloseUp, CColourPicker::kAutomatic, true},
                                 {CColourPicker::kChosen, CColourPicker::kAutomatic, true}}));
}

// All four endings must leave the same trace: no kChanged, then kCloseUp and kNotChosen with the
// old colour and a false flag.
TEST_F(ColourPickerTest, ClosingWithoutAChoiceLeavesTheValue) {
    // Escape after hovering and moving, a release outside every item, a right click, Enter with
    // nothing highlighted.
    const std::vector<std::function<void(CColourPopup*)>> endings = {
        [](CColourPopup* popup) {
            Hover(popup, kBlueCell);
            Hover(popup, kRedCell);
            Key(popup, Qt::Key_Down);
            // Keys continue from the cell last hovered: Down from 16 goes one row on, to 24.
            EXPECT_EQ(popup->Highlighted(), kRedCell + 8);
            Key(popup, Qt::Key_Escape);
        },
        [](CColourPopup* popup) {
            Hover(popup, kBlueCell);
            // The place of the release decides, not the cell highlighted before it: blue is still
            // the last one hovered, yet nothing is chosen.
            Send(popup, QEvent::MouseButtonRelease, QPoint(0, 0), Qt::LeftButton);
        },
        [](CColourPopup* popup) {
            // The press alone closes the palette, even over a cell; no release follows.
            Send(popup, QEvent::MouseButtonPress, popup->ItemRect(kBlueCell).center(),
                 Qt::RightButton);
        },
        [](CColourPopup* popup) {
            Hover(popup, kBlueCell);
            // Leaving the palette clears the highlight, so Enter has nothing to choose and ends
            // like Escape.
            Send(popup, QEvent::MouseMove, QPoint(-20, -20), Qt::NoButton);
            EXPECT_EQ(popup->Highlighted(), CColourPopup::kNoItem);
            Key(popup, Qt::Key_Enter);
        },
    };
    picker_->SetColour(kOrange);
    for (const auto& end : endings) {
        notes_.clear();
        CColourPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        end(popup);
        EXPECT_EQ(picker_->Popup(), nullptr);
        EXPECT_EQ(picker_->Colour(), kOrange);
        EXPECT_EQ(notes_, (std::vector<Note>{{CColourPicker::kDropDown, kOrange, true},
                                             {CColourPicker::kCloseUp, kOrange, false},
                                             {CColourPicker::kNotChosen, kOrange, false}}));
    }
}

// With live tracking the value follows each highlight, by mouse or key. From cell 13 three steps
// right pass 14 and 15 to 16, one kChanged each. Escape puts orange back with a further kChanged,
// sent before kCloseUp, so a receiver that only follows kChanged ends on the right colour.
TEST_F(ColourPickerTest, LiveTrackingFollowsTheHighlightAndRestoresWithoutAChoice) {
    picker_->SetColour(kOrange);
    picker_->SetLiveTracking(true);
    CColourPopup* popup = Open();
    Hover(popup, kBlueCell);
    EXPECT_EQ(picker_->Colour(), kBlue);
    Key(popup, Qt::Key_Right);
    Key(popup, Qt::Key_Right);
    Key(popup, Qt::Key_Right);
    EXPECT_EQ(picker_->Colour(), kRed);
    Key(popup, Qt::Key_Escape);
    EXPECT_EQ(picker_->Colour(), kOrange);
    EXPECT_EQ(notes_, (std::vector<Note>{{CColourPicker::kDropDown, kOrange, true},
                                         {CColourPicker::kChanged, kBlue, true},
                                         {CColourPicker::kChanged, 0x00C07B7B, true},  // Blue-grey
                                         {CColourPicker::kChanged, 0x00666666, true},  // Grey - 40
                                         {CColourPicker::kChanged, kRed, true},
                                         {CColourPicker::kChanged, kOrange, true},
                                         {CColourPicker::kCloseUp, kOrange, false},
                                         {CColourPicker::kNotChosen, kOrange, false}}));
}

// Right and Left step by one, Down and Up by eight, and a step off the grid goes to a box: Up from
// 7 gives the automatic box, Down from 39 the box for more colours. Beyond the boxes the walk
// wraps round. A box without a caption is skipped, so with no automatic box the first Right lands
// on 0, and with no box for more colours the first Left lands on 39.
TEST_F(ColourPickerTest, ArrowKeysWalkTheCellsAndWrapBetweenTheBoxes) {
    // Each step: the key, then the item highlighted after it.
    struct Step {
        int key;
        int item;
    };
    const int automatic = CColourPopup::kAutomaticItem;
    const int more = CColourPopup::kMoreItem;
    struct Case {
        QString automatic_caption;
        QString more_caption;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"Automatic",
         "More Colors...",
         {{Qt::Key_Right, automatic},
          {Qt::Key_Right, 0},
          {Qt::Key_Down, 8},
          {Qt::Key_Left, 7},
          {Qt::Key_Up, automatic},
          {Qt::Key_Up, more},
          {Qt::Key_Down, automatic},
          {Qt::Key_Left, more},
          {Qt::Key_Left, 39},
          {Qt::Key_Up, 31},
          {Qt::Key_Down, 39},
          {Qt::Key_Down, more}}},
        {"Automatic", "More Colors...", {{Qt::Key_Left, more}, {Qt::Key_Right, automatic}}},
        {"",
         "More Colors...",
         {{Qt::Key_Right, 0}, {Qt::Key_Left, more}, {Qt::Key_Right, 0}, {Qt::Key_Up, more}}},
        {"Automatic",
         "",
         {{Qt::Key_Left, 39},
          {Qt::Key_Right, automatic},
          {Qt::Key_Up, 39},
          {Qt::Key_Down, automatic}}},
    };
    for (const Case& c : cases) {
        // Captions are set before opening, since an empty one takes its box out of the palette and
        // so changes the walk.
        picker_->SetAutomaticCaption(c.automatic_caption);
        picker_->SetMoreCaption(c.more_caption);
        CColourPopup* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->HasItem(automatic), !c.automatic_caption.isEmpty());
        EXPECT_EQ(popup->Highlighted(), CColourPopup::kNoItem);
        int index = 0;
        for (const Step& step : c.steps) {
            Key(popup, step.key);
            EXPECT_EQ(popup->Highlighted(), step.item)
                << "step " << index << " with captions '" << c.automatic_caption.toStdString()
                << "', '" << c.more_caption.toStdString() << "'";
            ++index;
        }
        Key(popup, Qt::Key_Escape);
    }
}

// A function stands in for the dialog, recording the colour it is started from. It captures the
// answer by reference, so resetting that variable later turns the next call into a cancel.
TEST_F(ColourPickerTest, MoreColoursAsksTheColourDialog) {
    std::vector<QColor> starts;
    std::optional<QColor> answer = QColor(1, 2, 3);
    picker_->SetColourDialog([&](QWidget*, const QColor& start) {
        starts.push_back(start);
        return answer;
    });
    picker_->SetColour(kOrange);
    ReleaseOn(Open(), CColourPopup::kMoreItem);
    // QColor(1, 2, 3) packs with red lowest: 3 in the blue byte, 2 in the green, 1 in the red,
    // giving 0x00030201.
    EXPECT_EQ(picker_->Colour(), 0x00030201u);
    EXPECT_EQ(notes_, (std::vector<Note>{{CColourPicker::kDropDown, kOrange, true},
                                         {CColourPicker::kChanged, 0x00030201, true},
                                         {CColourPicker::kCloseUp, 0x00030201, true},
                                         {CColourPicker::kChosen, 0x00030201, true}}));

    // Cancelled: no choice. While automatic the dialog starts from the default colour.
    notes_.clear();
    answer.reset();
    picker_->SetColour(CColourPicker::kAutomatic);
    picker_->SetDefaultColour(QColor(10, 20, 30));
    ReleaseOn(Open(), CColourPopup::kMoreItem);
    EXPECT_EQ(picker_->Colour(), CColourPicker::kAutomatic);
    EXPECT_EQ(notes_.back(), (Note{CColourPicker::kNotChosen, CColourPicker::kAutomatic, false}));
    ASSERT_EQ(starts.size(), 2u);
    // Orange unpacked again: the first dialog starts from the picker's value, not from the default
    // colour.
    EXPECT_EQ(starts[0], QColor(255, 104, 32));
    EXPECT_EQ(starts[1], QColor(10, 20, 30));
}

TEST_F(ColourPickerTest, StandardColourDialogIsAnsweredByTheOperator) {
    picker_->SetColour(kOrange);
    bool answered = false;
    // Queued before the palette is used, because the release below does not return until the modal
    // dialog is closed. The timer fires inside the dialog's own event loop and answers it from
    // there.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->currentColor(), QColor(255, 104, 32));
        dialog->setCurrentColor(QColor(30, 20, 10));
        dialog->accept();
        // Set last: a failed ASSERT_NE leaves only this lambda, and the flag then stays false for
        // the check after the release.
        answered = true;
    });
    ReleaseOn(Open(), CColourPopup::kMoreItem);
    EXPECT_TRUE(answered);
    EXPECT_EQ(picker_->Colour(), 0x000A141Eu);
}

// The palette goes below the button, left edges aligned, unless it would leave the screen. For a
// button at x 760, 760 + 148 passes 800, so x becomes 800 - 148 = 652. For one at y 500, 520 + 200
// passes 600, so the palette goes above, at 500 - 200 = 300.
TEST_F(ColourPickerTest, PlacementKeepsThePaletteOnTheScreen) {
    const QRect screen(0, 0, 800, 600);
    const QSize size(148, 200);
    struct Case {
        QRect button;
        QPoint expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 60, 20), QPoint(100, 120)},  // below the button
        {QRect(760, 100, 30, 20), QPoint(652, 120)},  // moved left at the right edge
        {QRect(-20, 100, 60, 20), QPoint(0, 120)},    // moved right at the left edge
        {QRect(100, 500, 60, 20), QPoint(100, 300)},  // above the button at the bottom
        {QRect(760, 570, 30, 20), QPoint(652, 370)},  // bottom-right corner: both
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CColourPopup::Placement(size, c.button, screen), c.expected);
    }

    // A real button in the bottom-right corner of the screen.
    const QRect area = window_.screen()->availableGeometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1: on an area 800 wide
    // from 0, a frame of 120 goes to 799 - 120 + 1 = 680 and covers 680 to 799.
    window_.move(area.right() - window_.frameGeometry().width() + 1,
                 area.bottom() - window_.frameGeometry().height() + 1);
    // Lets the move take effect before the button's place on the screen is read.
    QApplication::processEvents();
    const QRect button(picker_->mapToGlobal(QPoint(0, 0)), picker_->size());
    // Checks the premise first: if the window did not end up wholly on the screen, the placement
    // checks below would mean nothing.
    ASSERT_TRUE(area.contains(button)) << "button at " << button.x() << "," << button.y();
    CColourPopup* popup = Open();
    ASSERT_NE(popup, nullptr);
    const QRect shown = popup->frameGeometry();
    EXPECT_TRUE(area.contains(shown));
    // Both edges are inclusive, so the palette may end on the row just above the button but not
    // overlap it.
    EXPECT_LE(shown.bottom(), button.top() - 1);
    EXPECT_LT(shown.left(), button.left());
    Key(popup, Qt::Key_Escape);
}

TEST_F(ColourPickerTest, ButtonLooksPushedWhileThePaletteIsOpen) {
    picker_->SetColour(kRed);
    CColourPopup* popup = Open();
    // Taken while the palette is still open; the second picture, after Escape, differs only by the
    // state of the button, as the value is the same.
    const QImage open = picker_->grab().toImage();
    Key(popup, Qt::Key_Escape);
    const QImage closed = picker_->grab().toImage();
    EXPECT_NE(open, closed);
    // The swatch shows the value; while automatic, the default colour.
    const QPoint middle(picker_->width() / 3, picker_->height() / 2);
    EXPECT_EQ(closed.pixelColor(middle), QColor(255, 0, 0));
    picker_->SetColour(CColourPicker::kAutomatic);
    picker_->SetDefaultColour(QColor(1, 2, 3));
    EXPECT_EQ(picker_->grab().toImage().pixelColor(middle), QColor(1, 2, 3));
    picker_->setEnabled(false);
    // A disabled picker must not paint the swatch in its plain colour, so the same point has to
    // differ from the default colour set above.
    EXPECT_NE(picker_->grab().toImage().pixelColor(middle), QColor(1, 2, 3));
}

}  // namespace
