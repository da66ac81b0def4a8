#pragma once

#include <sys/types.h>

// The state letter of a process as the system tells it in /proc ('R', 'S', 'T', 'Z', ...), or 0
// when there is no such process, also when it went away while being read.
char ProcessStateLetter(pid_t pid);

// When the process started, in clock ticks since boot (the system's own count, which tells a
// process from a later one given the same number); 0 when there is no such process.
unsigned long long ProcessStartTicks(pid_t pid);
