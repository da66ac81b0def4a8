#pragma once

#include "data/db_connection.h"
#include "data/db_session.h"
#include "shell/message_box.h"
#include "shell/modal_runner.h"
#include "support/probe_record.h"
#include "support/test_database.h"

// Widget tests against the private database: message boxes and modal dialogs are scripted, and
// the probe table exists.
class ShellTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        CMessageScript::Begin();
        CModalRunner::BeginScript();
        ASSERT_TRUE(CDbSession::Current().Execute(CProbeRecord::kCreate));
    }
    void TearDown() override {
        EXPECT_EQ(CModalRunner::Unexpected(), 0) << "a dialog opened that the test did not expect";
        CModalRunner::EndScript();
        CMessageScript::End();
        DatabaseTest::TearDown();
    }
    void AddProbe(const std::u16string& name) {
        CProbeRecord record;
        record.SetString(u"name", name);
        ASSERT_TRUE(CDbSession::Current().InsertRecord(record));
    }
};
