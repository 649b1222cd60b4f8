#include "engine/ResultSet.h"

#include <cstdint>

#include "platform/FileIO.h"
#include "platform/Interrupt.h"

const char* const kResultSuffixes[9] = {".emm", ".wre", ".cur", ".phi",        ".the",
                                        ".pwr", ".nef", ".ngf", "_Results.csv"};

namespace {

const char* const kJournalHeader = "zelnor result set";
const char* const kJournalEnd = "end";

std::optional<int> killAfter;

// One result during a replacement: the earlier file is moved to backup
// (when there is one), then the staged file to target (when there is one).
struct Entry {
    std::string target;
    std::string staged;
    std::string backup;
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The journal holds bare file names: every file of a set lies beside the
// deck, and a relative deck path names another folder from another working folder.
std::string JournalText(const std::vector<Entry>& entries) {
    std::string text = std::string(kJournalHeader) + "\n";
    for (const Entry& e : entries)
        text += NameOf(e.target) + "\t" + (e.staged.empty() ? "" : NameOf(e.staged)) + "\t" +
                (e.backup.empty() ? "" : NameOf(e.backup)) + "\n";
    return text + kJournalEnd + "\n";
}

// Written whole under a staged name and renamed into place, so that a journal
// that exists is complete.
bool WriteJournal(const std::string& journal, const std::vector<Entry>& entries, ResultSetFailure& failure) {
    const std::string text = JournalText(entries);
    std::string staged;
    const int h = FileCreateBeside(journal, staged);
    bool ok = h >= 0 && FileWrite(h, text.data(), text.size()) == static_cast<std::int64_t>(text.size()) &&
              FileSync(h);
    std::string cause = ok ? std::string() : FileErrorText();
    if (h >= 0 && !FileClose(h) && ok) {
        ok = false;
        cause = FileErrorText();
    }
    if (ok && !FileRename(staged, journal)) {
        ok = false;
        cause = FileErrorText();
    }
    if (!ok) {
        if (!staged.empty()) DeleteFileW(staged);
        failure = {journal, cause, true};
    }
    return ok;
}

bool ReadJournal(const std::string& journal, std::vector<Entry>& entries, std::string& cause) {
    const int h = FileOpen(journal, fmOpenRead);
    if (h < 0) {
        cause = FileErrorText();
        return false;
    }
    std::string text;
    char buffer[4096];
    for (std::int64_t n; (n = FileRead(h, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    FileClose(h);

    const std::string folder = FolderOf(journal);
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    cause = "not a journal of result files";
    if (from != text.size() || lines.size() < 2 || lines.front() != kJournalHeader ||
        lines.back() != kJournalEnd)
        return false;
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
        std::string fields[3];
        int n = 0;
        for (char c : lines[k]) {
            if (c == '\t') {
                if (++n > 2) return false;
            } else if (c == '/') {
                return false;
            } else {
                fields[n] += c;
            }
        }
        if (n != 2 || fields[0].empty()) return false;
        entries.push_back({folder + fields[0], fields[1].empty() ? "" : folder + fields[1],
                           fields[2].empty() ? "" : folder + fields[2]});
    }
    cause.clear();
    return true;
}

// Puts the earlier files back, last entry first, from whatever point the
// renames reached: an entry whose earlier file was moved aside gets it back;
// an entry that had none loses the staged file moved onto its name. Staged
// files not moved are deleted. Safe to repeat after a partial undo.
bool Undo(const std::vector<Entry>& entries, ResultSetFailure& failure) {
    bool ok = true;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (!e->backup.empty()) {
            if (PathExists(e->backup) && !FileRename(e->backup, e->target)) {
                if (ok) failure = {e->target, FileErrorText(), false};
                ok = false;
                continue;
            }
        } else if (!e->staged.empty() && !PathExists(e->staged) && FileExists(e->target)) {
            DeleteFileW(e->target);
        }
        if (!e->staged.empty() && PathExists(e->staged)) DeleteFileW(e->staged);
    }
    return ok;
}

void RemoveStaleStaged(const std::string& base) {
    for (const char* suffix : kResultSuffixes)
        for (const std::string& stale : StagedFilesBeside(base + suffix)) DeleteFileW(stale);
    for (const std::string& stale : StagedFilesBeside(ResultJournal(base))) DeleteFileW(stale);
}

}  // namespace

std::string ResultJournal(const std::string& base) { return base + ".part-journal"; }

void SimulateKillAfterRenames(std::optional<int> renames) { killAfter = renames; }

ReplaceOutcome ReplaceResults(const std::string& base, const std::vector<StagedResult>& set,
                              ResultSetFailure& failure) {
    // A signal waits for the end of the renames, or for their undoing.
    InterruptGuard guard;
    const std::string journal = ResultJournal(base);

    std::vector<Entry> entries;
    for (const StagedResult& r : set) {
        const bool present = PathExists(r.target) && !IsDirectory(r.target);
        if (r.staged.empty() && !present) continue;  // nothing to remove
        Entry e{r.target, r.staged, ""};
        if (present) {
            // A fresh name for the earlier file; free again before the journal names it.
            const int h = FileCreateBeside(r.target, e.backup);
            if (h < 0) {
                failure = {r.target, FileErrorText(), true};
                return ReplaceOutcome::Failed;
            }
            FileClose(h);
            DeleteFileW(e.backup);
        }
        entries.push_back(e);
    }
    if (!WriteJournal(journal, entries, failure)) return ReplaceOutcome::Failed;

    auto undo = [&](ReplaceOutcome outcome) {
        ResultSetFailure undoFailure;
        if (!Undo(entries, undoFailure)) {
            // The journal stays: the next start tries again.
            failure = undoFailure;
            return ReplaceOutcome::Failed;
        }
        DeleteFileW(journal);
        return outcome;
    };
    int renames = 0;
    auto killed = [&] { return killAfter && renames >= *killAfter; };
    for (const Entry& e : entries) {
        for (int step = 0; step < 2; ++step) {
            const std::string& from = step == 0 ? e.target : e.staged;
            const std::string& to = step == 0 ? e.backup : e.target;
            if (to.empty() || from.empty()) continue;
            if (killed()) return ReplaceOutcome::Interrupted;
            if (InterruptPending()) return undo(ReplaceOutcome::Interrupted);
            if (!FileRename(from, to)) {
                failure = {e.target, FileErrorText(), true};
                return undo(ReplaceOutcome::Failed);
            }
            ++renames;
        }
    }
    if (killed()) return ReplaceOutcome::Interrupted;
    if (InterruptPending()) return undo(ReplaceOutcome::Interrupted);
    // The set is in place once the journal is gone; a journal that stays
    // would have the next start undo it, so the earlier files come back now.
    if (!DeleteFileW(journal)) {
        failure = {journal, FileErrorText(), true};
        return undo(ReplaceOutcome::Failed);
    }
    for (const Entry& e : entries)
        if (!e.backup.empty()) DeleteFileW(e.backup);
    return ReplaceOutcome::Replaced;
}

bool RecoverResults(const std::string& base, ResultSetFailure& failure) {
    InterruptGuard guard;
    const std::string journal = ResultJournal(base);
    if (PathExists(journal)) {
        std::vector<Entry> entries;
        std::string cause;
        if (!ReadJournal(journal, entries, cause)) {
            failure = {journal, cause, false};
            return false;
        }
        if (!Undo(entries, failure)) return false;
        if (!DeleteFileW(journal)) {
            failure = {journal, FileErrorText(), true};
            return false;
        }
    }
    RemoveStaleStaged(base);
    return true;
}
