/*
 * Gives the star screen tests their common ground: set up and tear down, star rows written and
 * read with SQL, and helpers that read controls and answer prompts. A test adds its rows before it
 * opens a screen, scripts its answers before the click that needs them, and then compares the
 * controls with the stored row.
 */
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/prompt_dlg.h"
#include "shell/qt_text.h"
#include "shell/view_registry.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

// Widget tests of the fan-star screens against the private database: message boxes and modal
// dialogs are answered by the test. Rows are written and read with plain statements, so the
// tests do not rely on the record class they exercise.
class StarGuiTest : public DatabaseTest, protected WidgetTestHelpers {
  protected:
    // The defaults let a test name just the columns it cares about. Tests fill this with
    // designated initializers, which must follow the order of declaration, so moving a field can
    // break their compilation.
    struct StarRow {
        std::u16string starno{};
        std::u16string name = u"star";
        std::u16string sex = u"M";
        std::u16string clime{};
        std::u16string birthday{};
        std::u16string hyear{};
        std::u16string publish = u"N";
        std::u16string content{};
        int wyear = 0;
        std::u16string photo{};
        std::u16string regtime = u"2005-06-07 08:09:10";
    };

    // The database comes first and is released last; the scripts and views are set up on top of
    // it, and TearDown runs in the reverse order.
    void SetUp() override {
        DatabaseTest::SetUp();
        BeginScripts();
        RegisterAreaViewsOnce();
    }
    void TearDown() override {
        EndScripts();
        DatabaseTest::TearDown();
    }

    static CDbConnection& Db() { return CDbSession::Current(); }

    // Texts are escaped before they go between the quotes, so a page with quotes in it is stored
    // as given. A failed insert is recorded with EXPECT, because ASSERT cannot be used in a
    // function that returns a value; the test then runs on with whatever id the connection
    // reports.
    static int AddStar(const StarRow& row) {
        EXPECT_TRUE(Db().Execute(SqlFormat(
            u"insert into star(starno,name,sex,clime,birthday,hyear,publish,content,wyear,photo,"
            u"regtime) values('%s','%s','%s','%s','%s','%s','%s','%s',%d,'%s','%s')",
            {SqlEscape(row.starno), SqlEscape(row.name), SqlEscape(row.sex), SqlEscape(row.clime),
             SqlEscape(row.birthday), SqlEscape(row.hyear), SqlEscape(row.publish),
             SqlEscape(row.content), std::int64_t{row.wyear}, SqlEscape(row.photo),
             SqlEscape(row.regtime)})));
        return Db().InsertId();
    }

    // The template is a row of the star table itself, with the fixed id -1. CountStars has no
    // condition and counts it too.
    static void AddTemplateRow(const std::u16string& content) {
        EXPECT_TRUE(Db().Execute(SqlFormat(
            u"insert into star(id,starno,name,publish,content) values(-1,'模板','管理员','N','%s')",
            {SqlEscape(content)})));
    }

    // The stored row, empty when there is none.
    static CRecord StoredStar(int id) {
        CRecord row;
        CDbResult result = Db().Query(u"select * from star where id=" + IntToText(id));
        result.FillNext(row);
        return row;
    }

    static int CountStars() {
        CRecord row;
        // The count gets the alias n so that it can be read from the record by name.
        CDbResult result = Db().Query(u"select count(*) as n from star");
        result.FillNext(row);
        return row.GetInt(u"n");
    }

    // The text an edit, label, button or drop-down list shows.
    static QString Text(const QWidget* dialog, int id) {
        // The control types are tried in turn, as a lookup for the wrong type yields null and
        // falls through to the next.
        if (const auto* edit = FindControl<QLineEdit>(dialog, id)) {
            return edit->text();
        }
        if (const auto* lines = FindControl<QPlainTextEdit>(dialog, id)) {
            return lines->toPlainText();
        }
        if (const auto* label = FindControl<QLabel>(dialog, id)) {
            return label->text();
        }
        if (const auto* button = FindControl<QPushButton>(dialog, id)) {
            return button->text();
        }
        if (const auto* list = FindControl<QComboBox>(dialog, id)) {
            return list->currentText();
        }
        // A missing control gives a text with its id, so the failed comparison says which one was
        // not found.
        return QStringLiteral("<missing %1>").arg(id);
    }

    // Answers the next text prompt: checks its prompt and initial text, then types and presses OK.
    static void AnswerPrompt(const QString& expected_initial, const QString& answer) {
        // The handler runs later, when a click opens the prompt, so both texts are captured by
        // value. Call this before that click.
        CModalRunner::Then([expected_initial, answer](QDialog& dialog) {
            EXPECT_EQ(Text(&dialog, CPromptDlg::kPromptId), ResourceText(172));
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Venlora"));
            EXPECT_EQ(Text(&dialog, CPromptDlg::kAnswerId), expected_initial);
            SetEditText(&dialog, CPromptDlg::kAnswerId, answer);
            // Button 1 is OK and 2, used below, is Cancel.
            Click(&dialog, 1);
        });
    }

    static void CancelPrompt() {
        CModalRunner::Then([](QDialog& dialog) { Click(&dialog, 2); });
    }
};
