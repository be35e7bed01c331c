#pragma once
// A console window for the log lines, for debugging; nothing calls it by default.

#include <cstdio>

extern FILE* conin;
extern FILE* conout;
extern FILE* conerr;

void init_console();
