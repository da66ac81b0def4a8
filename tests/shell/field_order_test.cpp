/*
 * Drives two sample dialogs with real Tab key presses and compares the control numbers that take
 * the focus with the reading order of the layout. Each test queues a handler with the modal runner
 * and then runs the dialog; the handler records the focused number after each key and rejects the
 * dialog, which lets Run return. The expected lists are checked after that, outside the handler.
 * Both dialogs create their fields in an order that differs from their places, so Qt's own
 * creation order cannot give the expected result by chance.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "shell/control_id.h"
#include "shell/modal_runner.h"

namespace {

// The control number of the focused field (or of the field a focused part belongs to).
int FocusedId() {
    // Climbs from the focused widget to the nearest ancestor with a number, since the inner part
    // of a compound field may have none. Zero means that nothing numbered has the focus.
    for (const QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (ControlId(widget) != 0) {
            return ControlId(widget);
        }
    }
    return 0;
}

// An editor laid out in two columns with its buttons on the right, its fields made in an order
// unlike their places: OK and Cancel come first, the date last but one.
class SampleEditor : public QDialog {
  public:
    SampleEditor() {
        auto* ok = Add<QPushButton>(1);
        ok->setText(QStringLiteral("确定"));
        auto* cancel = Add<QPushButton>(2);
        cancel->setText(QStringLiteral("取消"));
        auto* date = Add<QDateEdit>(16);
        notes = Add<QPlainTextEdit>(15);
        auto* enabled = Add<QCheckBox>(14);
        auto* kind = Add<QComboBox>(13);
        kind->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        number = Add<QLineEdit>(12);
        number->setReadOnly(true);
        auto* name = Add<QLineEdit>(11);

        auto* fields = new QGridLayout;
        fields->addWidget(new QLabel(QStringLiteral("名称"), this), 0, 0);
        fields->addWidget(name, 0, 1);
        fields->addWidget(new QLabel(QStringLiteral("编号"), this), 0, 2);
        fields->addWidget(number, 0, 3);
        fields->addWidget(kind, 1, 1);
        fields->addWidget(enabled, 1, 3);
        fields->addWidget(notes, 2, 1, 1, 3);
        fields->addWidget(date, 3, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        buttons->addStretch();
        auto* layout = new QHBoxLayout(this);
        layout->addLayout(fields);
        layout->addLayout(buttons);
    }

    template <typename Field>
    Field* Add(int id) {
        // Making the field a child of the dialog at once also puts it in Qt's tab chain at this
        // point. Left alone, the chain would run 1, 2, 16, 15, 14, 13, 12, 11.
        auto* field = new Field(this);
        SetControlId(field, id);
        return field;
    }

    QPlainTextEdit* notes = nullptr;
    QLineEdit* number = nullptr;
};

TEST(FieldOrderTest, EditorsStartInTheFirstFieldAndTabGoesInReadingOrder) {
    CModalRunner::BeginScript();
    SampleEditor editor;
    std::vector<int> visited;
    QString typed;
    // Queued before Run, because Run does not return until the dialog closes. The locals captured
    // by reference outlive that call.
    CModalRunner::Then([&](QDialog& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        visited.push_back(FocusedId());
        // The dialog has seven tab stops, so seven presses after the starting field give eight
        // visits and end on 11 again, which shows that the order wraps round.
        for (int step = 0; step < 7; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(FocusedId());
            if (FocusedId() == 15) {
                // Ctrl+Tab types a tab into the multi-line field and stays there.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
                // The text must be exactly one tab: a second one would mean that the plain Tab
                // which led here, or the one before it, had been typed instead of moving the
                // focus.
                typed = editor.notes->toPlainText();
                EXPECT_EQ(FocusedId(), 15);
            }
        }
        dialog.reject();
    });
    CModalRunner::Run(editor);
    EXPECT_EQ(CModalRunner::Unexpected(), 0);
    CModalRunner::EndScript();

    // The read-only number is skipped; Tab leaves the multi-line notes; the buttons come last.
    EXPECT_EQ(visited, (std::vector<int>{11, 13, 14, 15, 16, 1, 2, 11}));
    EXPECT_EQ(typed, QStringLiteral("\t"));
    // The dialog never sets this policy itself; it is in place once the runner has shown the
    // dialog. The number can still be clicked, for instance to copy it, but Tab passes it by, and
    // its background matches the window.
    EXPECT_EQ(editor.number->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(editor.number->palette().color(QPalette::Base),
              editor.number->palette().color(QPalette::Window));
}

// Fields in two columns beside a tall list spanning their rows, on the left or on the right.
class SpanningEditor : public QDialog {
  public:
    explicit SpanningEditor(bool list_on_left) {
        auto* fields = new QGridLayout;
        // The fields take four grid columns, a label and an edit twice. With the list on the right
        // they fill 0 to 3 and the list gets 4; on the left the list gets 0 and they fill 1 to 4.
        const int list_column = list_on_left ? 0 : 4;
        const int first = list_on_left ? 1 : 0;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 2; ++column) {
                auto* edit = new QLineEdit(this);
                // Numbers follow reading order, two to a row: row 0 has 10 and 11, row 3 has 16
                // and 17.
                SetControlId(edit, 10 + 2 * row + column);
                fields->addWidget(new QLabel(QStringLiteral("项"), this), row, first + 2 * column);
                fields->addWidget(edit, row, first + 2 * column + 1);
            }
        }
        auto* list = new QPlainTextEdit(this);
        // Created after all the edits in both layouts, so when it is visited first on the left,
        // only its place can be the reason.
        SetControlId(list, 30);
        fields->addWidget(list, 0, list_column, 4, 1);
        auto* ok = new QPushButton(QStringLiteral("保存"), this);
        SetControlId(ok, 1);
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(ok);
        buttons->addStretch();
        auto* layout = new QHBoxLayout(this);
        layout->addLayout(fields);
        layout->addLayout(buttons);
    }
};

TEST(FieldOrderTest, AFieldSpanningRowsComesBeforeThemOnTheLeftAndAfterThemOnTheRight) {
    for (const bool on_left : {false, true}) {
        CModalRunner::BeginScript();
        SpanningEditor editor(on_left);
        std::vector<int> visited;
        CModalRunner::Then([&](QDialog& dialog) {
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            visited.push_back(FocusedId());
            // Eight edits, the list and the button make ten stops, so nine presses after the first
            // reach each of them once without wrapping.
            for (int step = 0; step < 9; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                visited.push_back(FocusedId());
            }
            dialog.reject();
        });
        CModalRunner::Run(editor);
        EXPECT_EQ(CModalRunner::Unexpected(), 0);
        CModalRunner::EndScript();
        const std::vector<int> rows = {10, 11, 12, 13, 14, 15, 16, 17};
        std::vector<int> expected;
        if (on_left) {
            expected.push_back(30);
        }
        expected.insert(expected.end(), rows.begin(), rows.end());
        if (!on_left) {
            expected.push_back(30);
        }
        expected.push_back(1);
        EXPECT_EQ(visited, expected) << on_left;
    }
}

}  // namespace
