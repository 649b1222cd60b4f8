#pragma once
// Ending a run by SIGTERM, SIGINT or SIGHUP without leaving files behind.
//
// The handler may run on any thread at any moment, so it only unlinks the
// names registered here (texts prepared beforehand) and ends the process by
// the same signal with its default action, which gives the conventional exit
// status. Steps that must not be cut (creating a file whose name the handler
// should know, renaming a set of results into place) run inside an
// InterruptGuard: a signal that arrives meanwhile is held until the guard
// ends, and the guarded step can ask whether one is waiting.
#include <string>

// Installs the handler of the three signals, except for those ignored at
// start, which stay ignored; SIGXFSZ is ignored, so that a write past the
// file-size limit fails as a write instead of ending the process.
void InstallInterruptCleanup();

// Adds path to, or takes it off, the files removed when a signal ends the run.
void RemoveOnInterrupt(const std::string& path);
void KeepOnInterrupt(const std::string& path);

// Removes every registered file now (for an exit that is not a signal).
void RemoveInterruptFiles();

// True inside a guard when a signal arrived and waits for the guard's end.
bool InterruptPending();

// Holds the three signals' clean-up back while it lives; guards nest. When a
// signal arrived meanwhile, the end of the outermost guard removes the
// registered files and ends the process by that signal.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};
