#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMessageBox;
class QWidget;

enum class MessageButtons { kOk, kYesNo };
enum class MessageIcon { kNone, kWarning, kQuestion };
enum class MessageAnswer { kOk, kYes, kNo };

struct MessageRequest {
    QString text;
    MessageButtons buttons = MessageButtons::kOk;
    MessageIcon icon = MessageIcon::kNone;
    // Shown on request in the box's details area (a server's own error text); empty for none.
    QString details;
};

// The box ShowMessage shows: caption string 128, the text as plain text, the icon and buttons.
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* owner, const MessageRequest& request);

// The one way the console shows a message box; its caption is always string 128.
MessageAnswer ShowMessage(QWidget* owner, const QString& text, MessageButtons buttons,
                          MessageIcon icon);
MessageAnswer ShowMessage(QWidget* owner, int string_number, MessageButtons buttons,
                          MessageIcon icon);
MessageAnswer ShowMessage(QWidget* owner, const MessageRequest& request);

// Asks whether the operator's unsaved edits in an editor may be thrown away (string 3100); true on
// Yes. No, the default, keeps the editor open.
bool AskToDiscardEdits(QWidget* owner);

// Lets tests answer message boxes without a person: while scripted, every message is recorded and
// answered from the queue (an empty queue answers OK or No).
class CMessageScript {
  public:
    static void Begin();
    static void End();
    static bool Active();
    static void Answer(MessageAnswer answer);
    static std::vector<MessageRequest>& Shown();
    static MessageAnswer Next(const MessageRequest& request);
};
