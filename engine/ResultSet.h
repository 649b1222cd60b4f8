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
// from it, so the earlier set comes back whole. The journal also records the
// identity (device and inode) of every staged and earlier file, so that the
// undoing can tell the earlier file from the new one whatever became of their
// other names, and it is followed only when every name in it is one of this
// deck's results or their own staged forms.
//
// Every run whose results have the same names holds the same lock file
// beside them (base name + ".lock") for its whole length, whatever the name,
// spelling or inode of its deck file.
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
std::string ResultLock(const std::string& base);

// Why a set could not be replaced or restored: the file and the cause, and
// whether the earlier files are all back in place. For a set that cannot be
// restored, the result files by the run they come from.
struct ResultSetFailure {
    std::string file;
    std::string cause;
    bool restored = true;
    std::vector<std::string> fromEarlierRun, fromInterruptedRun, missing;
};

enum class ReplaceOutcome { Replaced, Failed, Interrupted };

// Replaces the results of base as one set. Failed: a file could not be
// renamed or the journal written, and the earlier files are back (unless
// failure.restored is false). Interrupted: a signal arrived during the
// renames; the earlier files are back and the caller ends the run. In both
// cases the staged files of the set are deleted.
ReplaceOutcome ReplaceResults(const std::string& base, const std::vector<StagedResult>& set,
                              ResultSetFailure& failure);

enum class RecoverOutcome {
    Recovered,     // no journal, or the earlier set is back; stale staged files are gone
    Refused,       // the journal cannot be read or names files not of this set; nothing touched
    Unrestorable,  // an earlier file the journal kept aside is gone; nothing touched
    Failed         // a rename back failed; the journal stays for the next start
};

// At the start of a run of the deck, before anything else: an interrupted
// replacement is undone from its journal, then the staged files that a run
// ended by a kill left beside the deck's results are removed. Otherwise the
// failure says which file and why.
RecoverOutcome RecoverResults(const std::string& base, ResultSetFailure& failure);

// Test seam: the replacements from now on stop after this many renames and
// return Interrupted, leaving everything as a kill at that moment would.
void SimulateKillAfterRenames(std::optional<int> renames);
