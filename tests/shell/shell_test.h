#pragma once

#include "data/db_connection.h"
#include "data/db_session.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "support/probe_record.h"
#include "support/test_database.h"
#include "support/widget_test_helpers.h"

// Widget tests against the private database: message boxes and modal dialogs are scripted, and
// the probe table exists.
class ShellTest : public DatabaseTest, protected WidgetTestHelpers {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        BeginScripts();
        ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    }
    void TearDown() override {
        EndScripts();
        DatabaseTest::TearDown();
    }
    void AddProbe(const std::u16string& name) {
        CProbeRecord record;
        record.SetString(u"name", name);
        ASSERT_TRUE(CDbSession::Current().InsertRecord(record));
    }
};
