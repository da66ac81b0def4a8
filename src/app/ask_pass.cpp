/*
 * Shows one password prompt in a process of its own and hands the answer to ssh through standard
 * output and the exit code.
 */
#include "app/ask_pass.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "shell/qt_text.h"

bool IsAskPassRun() {
    const char* mode = std::getenv("VENLORA_ASKPASS");
    return mode != nullptr && std::strcmp(mode, "1") == 0;
}

int RunAskPass(int& argc, char** argv) {
    // Read before QApplication is built, which may take arguments out of argv.
    const QString prompt = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QApplication app(argc, argv);
    bool given = false;
    QString answer = QInputDialog::getText(nullptr, ResourceText(128), prompt, QLineEdit::Password,
                                           QString(), &given);
    // Tells a cancel from an empty answer, which is still passed on.
    if (!given) {
        return 1;
    }
    std::cout << answer.toStdString() << '\n' << std::flush;
    // The copy in this process goes as soon as ssh has it.
    answer.fill(QChar(u'\0'));
    return 0;
}
