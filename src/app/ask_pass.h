#pragma once

// The console as ssh's SSH_ASKPASS program: the tunnel runs ssh with SSH_ASKPASS naming the
// console itself and VENLORA_ASKPASS=1, and ssh runs it with its prompt (a key's passphrase, a
// password) as the only argument. A dialog asks; the answer goes to standard output for ssh alone
// and is never stored or logged. Exit code 0 with an answer, 1 when the operator cancels.
bool IsAskPassRun();
int RunAskPass(int& argc, char** argv);
