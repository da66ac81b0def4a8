#pragma once

#include <QString>

#include <memory>

class QInputDialog;

// The console as ssh's SSH_ASKPASS program: the tunnel runs ssh with SSH_ASKPASS naming the
// console itself and VENLORA_ASKPASS=1, and ssh runs it with its prompt (a key's passphrase, a
// password) as the only argument. A dialog asks; the answer goes to standard output for ssh alone
// and is never stored or logged. Exit code 0 with an answer, 1 when the operator cancels.
bool IsAskPassRun();
int RunAskPass(int& argc, char** argv);

// The dialog that asks for what ssh's prompt asks, in the console's words: a key's passphrase
// names the key file, a password the account; a prompt of another kind is shown as ssh wrote it.
std::unique_ptr<QInputDialog> MakeAskPassDialog(const QString& ssh_prompt);
