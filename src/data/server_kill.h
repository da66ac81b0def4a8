#pragma once

struct CDbLogin;

// Tells the server to end a connection whose statement the operator cancelled: over a short
// connection of its own, on a thread of its own, so that a server that no longer answers holds
// nothing up. The statement ends, and what it had not committed is rolled back by the server.
void KillOnServer(const CDbLogin& login, unsigned long thread_id);
