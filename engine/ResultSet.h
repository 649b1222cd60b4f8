#pragma once
// The results of a run beside its deck form one set, replaced whole or not at
// all: every result the run produced is first staged complete under a fresh
// name beside its own (FileCreateBeside), then the set is renamed into place.
// A result the run did not produce is removed as part of the same set.
//
// Before the first rename a journal beside the deck (base name +
// ".part-journal") lists every result with its staged file and the name under
// which its earlier file is kept until the last rename has succeeded. A failed
// rename puts the earlier files back; a run that ends in the middle (a kill)
// leaves the journal, and the next start on the deck undoes the replacement
// from it, so the earlier set comes back whole.
#include <optional>
#include <string>
#include <vector>

// One result of a set: its final name and its complete staged file, or no
// staged file when the run did not produce this result.
struct StagedResult {
    std::string target;
    std::string staged;
};

// The suffixes of a deck's results (after its base name), in the order of
// their replacement.
extern const char* const kResultSuffixes[9];

std::string ResultJournal(const std::string& base);

// Why a set could not be replaced or restored: the file and the cause, and
// whether the earlier files are all back in place.
struct ResultSetFailure {
    std::string file;
    std::string cause;
    bool restored = true;
};

enum class ReplaceOutcome { Replaced, Failed, Interrupted };

// Replaces the results of base as one set. Failed: a file could not be
// renamed or the journal written, and the earlier files are back (unless
// failure.restored is false). Interrupted: a signal arrived during the
// renames; the earlier files are back and the caller ends the run. In both
// cases the staged files of the set are deleted.
ReplaceOutcome ReplaceResults(const std::string& base, const std::vector<StagedResult>& set,
                              ResultSetFailure& failure);

// At the start of a run of the deck, before anything else: an interrupted
// replacement is undone from its journal, then the staged files that a run
// ended by a kill left beside the deck's results are removed. False, with the
// file and the cause, when the earlier files cannot be put back; the journal
// then stays for the next start.
bool RecoverResults(const std::string& base, ResultSetFailure& failure);

// Test seam: the replacements from now on stop after this many renames and
// return Interrupted, leaving everything as a kill at that moment would.
void SimulateKillAfterRenames(std::optional<int> renames);
