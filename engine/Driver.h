#pragma once
// The run driver: finds the deck, imports it, runs the solver and one field
// computation, and leaves the result files beside the deck.
#include <string>

// Runs the whole engine in the current working directory; returns the exit
// status: 0 for a run that did what the deck asked, 1 for a failed one, 2 for
// results of a deck whose lines were reported.
int RunEngineDriver();

// Base name of the result files: the deck path with the first ".NEC", then the
// first ".nec", removed from its file name (never from a folder name), so that
// the results always lie beside the deck.
std::string ResultBaseName(const std::string& deckPath);

// The seven temporary files of the working directory, in the order in which
// they are removed at start and at the end of every run.
extern const char* const TempFileNames[7];
