#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_connection.h"
#include "data/db_session.h"
#include "data/utf.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

// Editors against the private database, with their message boxes and dialogs scripted.
class EditorTest : public DatabaseTest, protected WidgetTestHelpers {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        BeginScripts();
    }
    void TearDown() override {
        EndScripts();
        DatabaseTest::TearDown();
    }
    // Runs an insert and gives the key the server assigned.
    static int Insert(const std::u16string& statement) {
        EXPECT_TRUE(CDbSession::Current().Execute(statement)) << ToUtf8(statement);
        return CDbSession::Current().InsertId();
    }
    // Runs inserts in order and gives the key of the last one.
    static int InsertAll(const std::vector<std::u16string>& statements) {
        int key = 0;
        for (const std::u16string& statement : statements) {
            key = Insert(statement);
        }
        return key;
    }
};
