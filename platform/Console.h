#pragma once
// Console output of the engine and the wait for the Enter key.
#include <string>

// Writes the text, a line end, and flushes.
void ConsoleLine(const std::string& text);
// Writes the text as it is (for the progress line rewritten with "\r") and flushes.
void ConsoleWrite(const std::string& text);
// Reads one character from standard input; returns at once at end of input.
void WaitForEnter();
