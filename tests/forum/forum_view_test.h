#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "admins/admin_records.h"
#include "data/utf.h"
#include "forum_test.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/report_list.h"
#include "shell/view_registry.h"
#include "support/widget_test_helpers.h"

// Widget tests of the forum and administrator screens against the private database: message
// boxes and modal dialogs are answered by the test.
class ForumViewTest : public ForumTest, protected WidgetTestHelpers {
  protected:
    void SetUp() override {
        ForumTest::SetUp();
        BeginScripts();
        SetOperator(CUserRecord());
        RegisterAreaViewsOnce();
    }
    void TearDown() override {
        EndScripts();
        SetOperator(CUserRecord());
        ForumTest::TearDown();
    }

    // Selects the line whose column-0 text is given.
    static void SelectLine(CReportList* list, const QString& text, bool keep_others = false) {
        const int row = static_cast<int>(Column(list, 0).indexOf(text));
        ASSERT_GE(row, 0) << text.toStdString();
        list->SelectRow(row, keep_others);
    }

    // Double-clicks a line, as the operator does to activate it: the first click selects it.
    static void DoubleClick(CReportList* list, int row) {
        const QRect cell = list->visualRect(list->IndexOfLine(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // One column of a stored row, read with a plain statement.
    static std::u16string Stored(std::u16string_view table, std::u16string_view key_column, int key,
                                 std::u16string_view column) {
        return Scalar(u"select " + std::u16string(column) + u" as n from " + std::u16string(table) +
                      u" where " + std::u16string(key_column) + u"=" + IntToText(key));
    }
};
