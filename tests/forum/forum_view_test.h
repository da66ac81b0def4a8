#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "admins/operator_record.h"
#include "data/utf.h"
#include "forum_test.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/report_list.h"
#include "shell/view_registry.h"

// Widget tests of the forum and administrator screens against the private database: message
// boxes and modal dialogs are answered by the test.
class ForumViewTest : public ForumTest {
  protected:
    void SetUp() override {
        ForumTest::SetUp();
        CMessageScript::Begin();
        CModalRunner::BeginScript();
        SetOperator(CUserRecord());
        static const bool registered = [] {
            RegisterAreaViews();
            return true;
        }();
        (void)registered;
    }
    void TearDown() override {
        EXPECT_EQ(CModalRunner::Unexpected(), 0) << "a dialog opened that the test did not expect";
        CModalRunner::EndScript();
        CMessageScript::End();
        SetOperator(CUserRecord());
        ForumTest::TearDown();
    }

    // The view of a menu command, started and shown as the main window does.
    template <typename View>
    static std::unique_ptr<View> Open(int command) {
        std::unique_ptr<CManageView> view = CViewRegistry::Create(command);
        EXPECT_TRUE(view != nullptr) << command;
        auto* typed = dynamic_cast<View*>(view.get());
        EXPECT_TRUE(typed != nullptr) << command;
        if (typed == nullptr) {
            return nullptr;
        }
        view.release();
        typed->Start();
        typed->show();
        return std::unique_ptr<View>(typed);
    }

    static void Click(const QWidget* form, int id) {
        auto* button = FindControl<QAbstractButton>(form, id);
        ASSERT_TRUE(button != nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static bool Enabled(const QWidget* form, int id) { return FindControl(form, id)->isEnabled(); }

    static QStringList Column(const CReportList* list, int column) {
        QStringList texts;
        for (int row = 0; row < list->Lines().rowCount(); ++row) {
            texts.append(list->Lines().Cell(row, column));
        }
        return texts;
    }

    static QStringList Line(const CReportList* list, int row) {
        QStringList cells;
        for (int column = 0; column < list->Lines().columnCount(); ++column) {
            cells.append(list->Lines().Cell(row, column));
        }
        return cells;
    }

    static QStringList Titles(const CReportList* list) {
        QStringList titles;
        for (int column = 0; column < list->Lines().columnCount(); ++column) {
            titles.append(
                list->Lines().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        return titles;
    }

    static void SetText(const QWidget* dialog, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        ASSERT_TRUE(edit != nullptr) << id;
        edit->setText(text);
    }

    static QString Text(const QWidget* dialog, int id) {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        return edit != nullptr ? edit->text() : QStringLiteral("<missing %1>").arg(id);
    }

    // Selects the line whose column-0 text is given.
    static void SelectLine(CReportList* list, const QString& text, bool keep_others = false) {
        const int row = static_cast<int>(Column(list, 0).indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString();
        list->SelectRow(row, keep_others);
    }

    // Double-clicks a line, as the operator does to activate it: the first click selects it.
    static void DoubleClick(CReportList* list, int row) {
        const QRect cell = list->visualRect(list->Lines().index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // The texts of the messages shown so far.
    static QStringList Messages() {
        QStringList texts;
        for (const MessageRequest& request : CMessageScript::Shown()) {
            texts.append(request.text);
        }
        return texts;
    }

    // One column of a stored row, read with a plain statement.
    static std::u16string Stored(std::u16string_view table, std::u16string_view key_column, int key,
                                 std::u16string_view column) {
        return Scalar(u"select " + std::u16string(column) + u" as n from " + std::u16string(table) +
                      u" where " + std::u16string(key_column) + u"=" + IntToText(key));
    }
};
