#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "music_rows.h"
#include "shell/control_id.h"
#include "shell/manage_view.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "shell/view_registry.h"
#include "support/test_database.h"

// Widget tests of the music screens against the private database: message boxes and modal
// dialogs are answered by the test.
class MusicViewTest : public DatabaseTest {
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
    }
    void TearDown() override {
        EXPECT_EQ(CModalRunner::Unexpected(), 0) << "a dialog opened that the test did not expect";
        CModalRunner::EndScript();
        CMessageScript::End();
        DatabaseTest::TearDown();
    }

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

    static QStringList Titles(const CReportList* list) {
        QStringList titles;
        for (int column = 0; column < list->Lines().columnCount(); ++column) {
            titles.append(
                list->Lines().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        return titles;
    }

    static void SetText(QDialog& dialog, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(&dialog, id);
        ASSERT_TRUE(edit != nullptr) << id;
        edit->setText(text);
    }

    static QString Text(QDialog& dialog, int id) {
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
};
