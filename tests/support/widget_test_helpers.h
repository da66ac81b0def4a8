#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "shell/control_id.h"
#include "shell/list_fill.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/report_list.h"
#include "shell/view_registry.h"

// What the widget tests do with forms and dialogs: script their message boxes and modal dialogs,
// open views as the main window does, press buttons, type into edits and read lists. A test
// fixture derives from it to call these by their short names; a fixture may hide one with a
// helper of its own. For widget test programs only.
struct WidgetTestHelpers {
    // Message boxes and modal dialogs are answered by the test from here on (a fixture's SetUp).
    static void BeginScripts() {
        CMessageScript::Begin();
        CModalRunner::BeginScript();
    }

    // Fails the test if a dialog opened that it did not expect, then ends the scripts (a
    // fixture's TearDown).
    static void EndScripts() {
        EXPECT_EQ(CModalRunner::Unexpected(), 0) << "a dialog opened that the test did not expect";
        CModalRunner::EndScript();
        CMessageScript::End();
    }

    // Adds a character to the first text the operator can type into (a multi-line one, else a
    // one-line field of its own), as typing would.
    static bool AppendToFirstField(QDialog& editor) {
        for (QPlainTextEdit* edit : editor.findChildren<QPlainTextEdit*>()) {
            if (edit->isVisibleTo(&editor) && edit->isEnabled() && !edit->isReadOnly()) {
                edit->setPlainText(edit->toPlainText() + QStringLiteral("改"));
                return true;
            }
        }
        for (QLineEdit* edit : editor.findChildren<QLineEdit*>()) {
            QWidget* holder = edit->parentWidget();
            if (edit->isVisibleTo(&editor) && edit->isEnabled() && !edit->isReadOnly() &&
                qobject_cast<QComboBox*>(holder) == nullptr &&
                qobject_cast<QAbstractSpinBox*>(holder) == nullptr) {
                edit->setText(edit->text() + QStringLiteral("改"));
                return true;
            }
        }
        return false;
    }

    // The texts of the messages shown so far.
    static QStringList Messages() {
        QStringList texts;
        for (const MessageRequest& request : CMessageScript::Shown()) {
            texts.append(request.text);
        }
        return texts;
    }

    // What the real box of a message would answer to a plain Enter (or Esc when escape is set):
    // the box the script answered for the test, shown and keyed as an operator would.
    static MessageAnswer KeyedAnswer(const MessageRequest& request, bool escape = false) {
        const std::unique_ptr<QMessageBox> box = BuildMessageBox(nullptr, request);
        box->show();
        QTest::keyClick(box.get(), escape ? Qt::Key_Escape : Qt::Key_Return);
        QAbstractButton* pressed = box->clickedButton();
        if (pressed == box->button(QMessageBox::Yes)) {
            return MessageAnswer::kYes;
        }
        return pressed == box->button(QMessageBox::No) ? MessageAnswer::kNo : MessageAnswer::kOk;
    }

    // Registers the views of every area, once in the test program.
    static void RegisterAreaViewsOnce() {
        static const bool registered = [] {
            RegisterAreaViews();
            return true;
        }();
        (void)registered;
    }

    // The view of a menu command, started and shown as the main window does; empty (and the test
    // failed) when the command opens no view of the class.
    template <typename View = CManageView>
    static std::unique_ptr<View> Open(int command) {
        std::unique_ptr<CManageView> view = CViewRegistry::Create(command);
        EXPECT_TRUE(view != nullptr) << command;
        if (view == nullptr) {
            return nullptr;
        }
        auto* typed = dynamic_cast<View*>(view.get());
        EXPECT_TRUE(typed != nullptr) << command;
        if (typed == nullptr) {
            return nullptr;
        }
        view.release();
        typed->Start();
        typed->show();
        WaitForFill(typed);
        return std::unique_ptr<View>(typed);
    }

    // Lets the event loop run until every list of the form that fills from the database has
    // filled (at once when none is filling); fails the test after ten seconds.
    static void WaitForFill(const QWidget* form) {
        const auto filling = [form] {
            const QList<CListFill*> fills = form->findChildren<CListFill*>();
            return std::any_of(fills.begin(), fills.end(),
                               [](const CListFill* fill) { return fill->Running(); });
        };
        if (filling()) {
            EXPECT_TRUE(QTest::qWaitFor([&filling] { return !filling(); }, 10000))
                << "the list did not fill";
        }
    }

    // Clicks a button of the form: a push button unless another kind is named.
    template <typename Button = QPushButton>
    static void Click(const QWidget* form, int id) {
        auto* button = FindControl<Button>(form, id);
        ASSERT_TRUE(button != nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        WaitForFill(form);
    }

    // Clicks a push button that must be enabled: a disabled one would ignore the click.
    static void ClickEnabled(const QWidget* form, int id) {
        auto* button = FindControl<QPushButton>(form, id);
        ASSERT_TRUE(button != nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        WaitForFill(form);
    }

    static bool Enabled(const QWidget* form, int id) { return FindControl(form, id)->isEnabled(); }

    // The texts of one column of a list, top to bottom.
    static QStringList Column(const CReportList* list, int column) {
        QStringList texts;
        for (int row = 0; row < list->Lines().rowCount(); ++row) {
            texts.append(list->Lines().Cell(row, column));
        }
        return texts;
    }

    // The cells of one line of a list, left to right.
    static QStringList Line(const CReportList* list, int row) {
        QStringList cells;
        for (int column = 0; column < list->Lines().columnCount(); ++column) {
            cells.append(list->Lines().Cell(row, column));
        }
        return cells;
    }

    // The column titles of a list.
    static QStringList Titles(const CReportList* list) {
        QStringList titles;
        for (int column = 0; column < list->Lines().columnCount(); ++column) {
            titles.append(
                list->Lines().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        return titles;
    }

    // Types into a one-line edit.
    static void SetText(const QWidget* dialog, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        ASSERT_TRUE(edit != nullptr) << id;
        edit->setText(text);
    }

    // The text of a one-line edit.
    static QString Text(const QWidget* dialog, int id) {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        return edit != nullptr ? edit->text() : QStringLiteral("<missing %1>").arg(id);
    }

    // Types into a one-line or multi-line edit.
    static void SetEditText(const QWidget* dialog, int id, const QString& text) {
        if (auto* edit = FindControl<QLineEdit>(dialog, id)) {
            edit->setText(text);
        } else if (auto* lines = FindControl<QPlainTextEdit>(dialog, id)) {
            lines->setPlainText(text);
        } else {
            ADD_FAILURE() << "no edit " << id;
        }
    }

    // The text of a one-line or multi-line edit.
    static QString EditText(const QWidget* dialog, int id) {
        if (const auto* edit = FindControl<QLineEdit>(dialog, id)) {
            return edit->text();
        }
        if (const auto* lines = FindControl<QPlainTextEdit>(dialog, id)) {
            return lines->toPlainText();
        }
        return QStringLiteral("<missing %1>").arg(id);
    }

    // Selects the item of a drop-down list that carries the code.
    static void Choose(const QWidget* form, int id, int code) {
        auto* list = FindControl<QComboBox>(form, id);
        ASSERT_TRUE(list != nullptr) << id;
        const int index = list->findData(code);
        ASSERT_GE(index, 0) << code;
        list->setCurrentIndex(index);
        WaitForFill(form);
    }

    // The two lists of a view sit on either side of a splitter: a wider view widens both, each in
    // proportion to its width, and the position the operator drags to comes back in the next view
    // of the command.
    static void ExpectListsSplitAndKept(int command, const CReportList* left,
                                        const CReportList* right) {
        QWidget* form = left->window();
        auto* splitter = form->findChild<QSplitter*>();
        ASSERT_TRUE(splitter != nullptr);
        EXPECT_TRUE(splitter->isAncestorOf(left));
        EXPECT_TRUE(splitter->isAncestorOf(right));
        const QList<int> first = splitter->sizes();
        ASSERT_EQ(first.size(), 2);
        form->resize(form->width() + 80, form->height());
        const QList<int> wider = splitter->sizes();
        ASSERT_EQ(wider.size(), 2);
        EXPECT_EQ(wider[0] + wider[1], first[0] + first[1] + 80);
        const int share = 80 * first[0] / (first[0] + first[1]);
        EXPECT_NEAR(wider[0], first[0] + share, 1);

        const int dragged = first[0] + 120;
        splitter->setSizes({dragged, wider[0] + wider[1] - dragged});
        emit splitter->splitterMoved(dragged, 1);
        const std::unique_ptr<CManageView> again = Open(command);
        ASSERT_TRUE(again != nullptr);
        auto* kept = again->findChild<QSplitter*>();
        ASSERT_TRUE(kept != nullptr);
        EXPECT_EQ(kept->sizes().value(0), dragged);
        // Back to the form's own position for the tests that follow.
        kept->setSizes(first);
        emit kept->splitterMoved(first[0], 1);
    }
};
