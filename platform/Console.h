#pragma once
// Console output of the engine and the wait for the Enter key.
#include <string>

// Writes the text, a line end, and flushes.
void ConsoleLine(const std::string& text);
// Writes the text as it is (for the progress line rewritten with "\r") and flushes.
void ConsoleWrite(const std::string& text);
// Reads one character from standard input; returns at once at end of input.
void WaitForEnter();

// True once ConsoleLine has written a line that begins with "Error:" (any
// line of a text of several lines). Such a line says the run failed,
// whichever part of the engine wrote it, so the exit status is taken from here.
bool ConsoleErrorShown();

// A computation's progress line, rewritten in place: "\rProgress: 27%   ",
// flushed without a line end. ConsoleProgressDone closes it at 100 % with a
// line end.
void ConsoleProgress(double percentage);
void ConsoleProgressDone();
// The percentage as the progress line shows it: at most two significant
// digits, as a whole or decimal number and never in exponent form (0.0015,
// 2.5, 27, 100), with a decimal point whatever the locale.
std::string ProgressPercent(double percentage);
