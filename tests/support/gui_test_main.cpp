#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include <unistd.h>

#include "shell/html_preview_dlg.h"

// Widget tests share one application object on Qt's offscreen platform.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The page engine of the previews refuses to start as root with its sandbox on; tests run as
    // root in containers and CI. The program itself never turns the sandbox off.
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    PrepareHtmlPreview();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
