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
#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/record.h"
#include "data/sql_format.h"
#include "data/utf.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/operator.h"
#include "shell/view_registry.h"
#include "support/area_view_test.h"
#include "support/test_database.h"

// Widget tests of the article and news screens against the private database: message boxes and
// modal dialogs are answered by the test. Rows are written and read with plain statements, so the
// tests do not rely on the records they check.
class ArticlesViewTest : public AreaViewTest {
  protected:
    void SetUp() override {
        AreaViewTest::SetUp();
        CUserRecord me;
        me.SetInt(u"id", 7);
        me.SetString(u"name", u"小蓝");
        me.SetString(u"email", u"lan@example.com");
        SetOperator(me);
    }
    void TearDown() override {
        SetOperator(CUserRecord());
        AreaViewTest::TearDown();
    }

    // Whether the form has the control and shows it (the form itself being shown).
    static bool Shown(const QWidget* form, int id) {
        const QWidget* control = FindControl(form, id);
        return control != nullptr && !control->isHidden();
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
