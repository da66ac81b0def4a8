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
#include "support/area_view_test.h"
#include "support/test_database.h"

// Widget tests of the music screens against the private database: message boxes and modal
// dialogs are answered by the test.
class MusicViewTest : public AreaViewTest {};
