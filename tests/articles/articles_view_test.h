#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>

#include "admins/admin_records.h"
#include "admins/operator_record.h"
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/view_registry.h"
#include "support/test_database.h"

// Widget tests of the article and news screens against the private database: message boxes and
// modal dialogs are answered by the test. Rows are written and read with plain statements, so the
// tests do not rely on the records they check.
class ArticlesViewTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        CMessageScript::Begin();
        CModalRunner::BeginScript();
        static const bool registered = [] {
            RegisterAreaViews();
            return true;
        }();
        (void)registered;
        CUserRecord me;
        me.SetInt(u"id", 7);
        me.SetString(u"name", u"小蓝");
        me.SetString(u"email", u"lan@example.com");
        SetOperator(me);
    }
    void TearDown() override {
        EXPECT_EQ(CModalRunner::Unexpected(), 0) << "a dialog opened that the test did not expect";
        CModalRunner::EndScript();
        CMessageScript::End();
        SetOperator(CUserRecord());
        DatabaseTest::TearDown();
    }

    static CDbConnection& Db() { return CDbSession::Current(); }

    // The view of a menu command, started and shown as the main window does.
    static std::unique_ptr<CManageView> Open(int command) {
        std::unique_ptr<CManageView> view = CViewRegistry::Create(command);
        EXPECT_TRUE(view != nullptr) << command;
        if (view) {
            view->Start();
            view->show();
        }
        return view;
    }

    static void Click(const QWidget* form, int id) {
        auto* button = FindControl<QPushButton>(form, id);
        ASSERT_TRUE(button != nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static bool Enabled(const QWidget* form, int id) { return FindControl(form, id)->isEnabled(); }

    // Whether the form has the control and shows it (the form itself being shown).
    static bool Shown(const QWidget* form, int id) {
        const QWidget* control = FindControl(form, id);
        return control != nullptr && !control->isHidden();
    }

    static QStringList Column(const CReportList* list, int column) {
        QStringList texts;
        for (int row = 0; row < list->Lines().rowCount(); ++row) {
            texts.append(list->Lines().Cell(row, column));
        }
        return texts;
    }

    static QStringList Titles(const CReportList* list) {
        QStringList titles;
        for (int column = 0; column < list->Lines().columnCount(); ++column) {
            titles.append(
                list->Lines().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        return titles;
    }

    static std::vector<int> Ticked(const CReportList* list) {
        std::vector<int> rows;
        for (int row = 0; row < list->Lines().rowCount(); ++row) {
            if (list->Lines().IsChecked(row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    static void SetText(QDialog& dialog, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(&dialog, id);
        ASSERT_TRUE(edit != nullptr) << id;
        edit->setText(text);
    }

    static QString Text(const QDialog& dialog, int id) {
        auto* edit = FindControl<QLineEdit>(&dialog, id);
        return edit != nullptr ? edit->text() : QStringLiteral("<missing %1>").arg(id);
    }

    // Selects the item of a drop-down list that carries the code.
    static void Choose(const QWidget* form, int id, int code) {
        auto* list = FindControl<QComboBox>(form, id);
        ASSERT_TRUE(list != nullptr) << id;
        const int index = list->findData(code);
        ASSERT_GE(index, 0) << code;
        list->setCurrentIndex(index);
    }

    static QString Label(const QWidget* form, int id) {
        auto* label = FindControl<QLabel>(form, id);
        return label != nullptr ? label->text() : QStringLiteral("<missing %1>").arg(id);
    }

    // The stored row of a table by id; empty when there is none.
    static CRecord StoredRow(const std::u16string& table, int id) {
        CRecord row;
        CDbResult result = Db().Query(u"select * from " + table + u" where id=" + IntToText(id));
        result.FillNext(row);
        return row;
    }

    static int CountRows(const std::u16string& table) {
        CRecord row;
        CDbResult result = Db().Query(u"select count(*) as n from " + table);
        result.FillNext(row);
        return row.GetInt(u"n");
    }

    // A value the server computes, as text; rest follows the value in the select.
    static std::u16string ServerValue(const std::u16string& expression,
                                      const std::u16string& rest = u"") {
        CRecord row;
        CDbResult result = Db().Query(u"select " + expression + u" as v" + rest);
        result.FillNext(row);
        return row.GetString(u"v");
    }
};
