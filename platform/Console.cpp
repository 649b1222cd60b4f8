#include "Console.h"

#include <cstdio>

void ConsoleLine(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void ConsoleWrite(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void WaitForEnter() { (void)std::getchar(); }
