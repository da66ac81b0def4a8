#pragma once

#include "data/db_connection.h"
#include "data/db_session.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

// Widget tests of the areas' views against the private database: every view registered, message
// boxes and modal dialogs answered by the test, rows written and read with plain statements.
class AreaViewTest : public DatabaseTest, protected WidgetTestHelpers {
  protected:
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
};
