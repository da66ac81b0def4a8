#pragma once

#include <deque>
#include <functional>

class QDialog;

// Runs modal dialogs, each with the shared keyboard behaviour of ArrangeFields. Tests script them:
// while a script is active, each dialog is shown without a nested event loop and handed to the next
// scripted step, which fills controls and presses buttons; the dialog's result is what that step
// left. With no step left the dialog is cancelled.
class CModalRunner {
  public:
    using Step = std::function<void(QDialog&)>;

    // QDialog::Accepted or QDialog::Rejected.
    static int Run(QDialog& dialog);

    static void BeginScript();
    static void EndScript();
    static void Then(Step step);
    static int Unexpected();
};
