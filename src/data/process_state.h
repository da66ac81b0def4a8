#pragma once

#include <sys/types.h>

// The state letter of a process as the system tells it in /proc ('R', 'S', 'T', 'Z', ...), or 0
// when there is no such process, also when it went away while being read.
char ProcessStateLetter(pid_t pid);
