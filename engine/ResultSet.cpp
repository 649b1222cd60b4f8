#include "engine/ResultSet.h"

#include <cctype>
#include <cstdint>

#include "platform/FileIO.h"
#include "platform/Interrupt.h"

const char* const kResultSuffixes[9] = {".emm", ".wre", ".cur", ".phi",        ".the",
                                        ".pwr", ".nef", ".ngf", "_Results.csv"};

namespace {

const char* const kJournalHeader = "zelnor result set";
const char* const kJournalEnd = "end";
const char* const kStagedInfix = ".part-";

std::optional<int> killAfter;

// One result during a replacement: the earlier file is moved to backup
// (when there is one), then the staged file to target (when there is one).
// The identities tell the two files apart under any of their names.
struct Entry {
    std::string target;
    std::string staged;
    std::string backup;
    std::string stagedId;
    std::string earlierId;
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that FileCreateBeside gives for target: target's name, ".part-"
// and six letters or digits.
bool IsStagedFormOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + kStagedInfix;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t k = prefix.size(); k < name.size(); ++k)
        if (std::isalnum(static_cast<unsigned char>(name[k])) == 0) return false;
    return true;
}

bool IsIdentity(const std::string& id) {
    const auto colon = id.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == id.size()) return false;
    for (std::size_t k = 0; k < id.size(); ++k)
        if (k != colon && std::isdigit(static_cast<unsigned char>(id[k])) == 0) return false;
    return true;
}

// The journal holds bare file names: every file of a set lies beside the
// deck, and a relative deck path names another folder from another working folder.
std::string JournalText(const std::vector<Entry>& entries) {
    std::string text = std::string(kJournalHeader) + "\n";
    for (const Entry& e : entries)
        text += NameOf(e.target) + "\t" + (e.staged.empty() ? "" : NameOf(e.staged)) + "\t" +
                (e.backup.empty() ? "" : NameOf(e.backup)) + "\t" + e.stagedId + "\t" + e.earlierId + "\n";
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
        failure = {journal, cause, true, {}, {}, {}};
    }
    return ok;
}

// Reads the journal of base's results. Every entry must name one of the
// deck's results, at most once, with that result's own staged and aside
// forms and the identities that go with them; anything else is not a journal
// this run may act on, and cause says why.
bool ReadJournal(const std::string& base, std::vector<Entry>& entries, std::string& cause) {
    const std::string journal = ResultJournal(base);
    if (IsDirectory(journal)) {
        cause = "it is a folder";
        return false;
    }
    const int h = FileOpen(journal, fmOpenRead);
    if (h < 0) {
        cause = FileErrorText();
        return false;
    }
    std::string text;
    char buffer[4096];
    std::int64_t n;
    while ((n = FileRead(h, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    const std::string readCause = n < 0 ? FileErrorText() : std::string();
    FileClose(h);
    if (n < 0) {
        cause = readCause;
        return false;
    }

    const std::string folder = FolderOf(journal);
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    if (lines.empty() || lines.front() != kJournalHeader) {
        cause = "it is not a journal of result files";
        return false;
    }
    if (from != text.size() || lines.size() < 2 || lines.back() != kJournalEnd) {
        cause = "it is incomplete";
        return false;
    }
    const std::string baseName = NameOf(base);
    for (std::size_t k = 1; k + 1 < lines.size(); ++k) {
        std::vector<std::string> fields(1);
        for (char c : lines[k]) {
            if (c == '\t')
                fields.emplace_back();
            else
                fields.back() += c;
        }
        if (fields.size() != 5) {
            cause = "line " + std::to_string(k + 1) + " is not an entry of a result file";
            return false;
        }
        const std::string& target = fields[0];
        bool isResult = false;
        for (const char* suffix : kResultSuffixes) isResult = isResult || target == baseName + suffix;
        if (!isResult) {
            cause = "'" + target + "' is not a result file of this deck";
            return false;
        }
        for (const Entry& e : entries)
            if (NameOf(e.target) == target) {
                cause = "'" + target + "' is listed twice";
                return false;
            }
        Entry e{folder + target, "", "", fields[3], fields[4]};
        for (int f = 1; f <= 2; ++f) {
            const std::string& name = fields[f];
            const std::string& id = fields[f + 2];
            if (name.empty() != id.empty() || (!id.empty() && !IsIdentity(id))) {
                cause = "the entry of '" + target + "' is incomplete";
                return false;
            }
            if (!name.empty() && !IsStagedFormOf(name, target)) {
                cause = "'" + name + "' is not " + (f == 1 ? "a staged" : "an aside") + " name of '" +
                        target + "'";
                return false;
            }
            (f == 1 ? e.staged : e.backup) = name.empty() ? "" : folder + name;
        }
        if (e.staged.empty() && e.backup.empty()) {
            cause = "the entry of '" + target + "' is incomplete";
            return false;
        }
        if (e.staged == e.backup) {
            cause = "'" + fields[1] + "' is both the staged and the aside name of '" + target + "'";
            return false;
        }
        entries.push_back(e);
    }
    cause.clear();
    return true;
}

// Puts the earlier files back, last entry first, from whatever point the
// renames reached: an entry whose earlier file was moved aside gets it back;
// an entry that had none loses the new file moved onto its name (and only
// that file). Staged files not moved are deleted. Safe to repeat after a
// partial undo.
bool Undo(const std::vector<Entry>& entries, ResultSetFailure& failure) {
    bool ok = true;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (!e->backup.empty()) {
            if (PathExists(e->backup) && !FileRename(e->backup, e->target)) {
                if (ok) failure = {e->target, FileErrorText(), false, {}, {}, {}};
                ok = false;
                continue;
            }
        } else if (!e->staged.empty() && !PathExists(e->staged) && !e->stagedId.empty() &&
                   FileIdentity(e->target) == e->stagedId) {
            RemoveEntry(e->target);
        }
        if (!e->staged.empty() && PathExists(e->staged)) RemoveEntry(e->staged);
    }
    return ok;
}

// Before undoing from a journal: every earlier file that was moved aside must
// still be there, under its aside name or, not yet moved, under its own. If
// one is gone the earlier set cannot come back; failure then says which
// result files come from which run.
bool EarlierSetRestorable(const std::vector<Entry>& entries, ResultSetFailure& failure) {
    std::string lost;
    for (const Entry& e : entries)
        if (!e.backup.empty() && !PathExists(e.backup) && FileIdentity(e.target) != e.earlierId &&
            lost.empty())
            lost = e.backup;
    if (lost.empty()) return true;
    failure = {lost, "", false, {}, {}, {}};
    for (const Entry& e : entries) {
        const std::string id = FileIdentity(e.target);
        if (id.empty()) {
            if (!e.backup.empty()) failure.missing.push_back(e.target);
        } else if (id == e.earlierId) {
            failure.fromEarlierRun.push_back(e.target);
        } else if (id == e.stagedId) {
            failure.fromInterruptedRun.push_back(e.target);
        }
    }
    return false;
}

void RemoveStaleStaged(const std::string& base) {
    for (const char* suffix : kResultSuffixes)
        for (const std::string& stale : StagedFilesBeside(base + suffix)) RemoveEntry(stale);
    for (const std::string& stale : StagedFilesBeside(ResultJournal(base))) RemoveEntry(stale);
}

}  // namespace

std::string ResultJournal(const std::string& base) { return base + ".part-journal"; }

std::string ResultLock(const std::string& base) { return base + ".lock"; }

void SimulateKillAfterRenames(std::optional<int> renames) { killAfter = renames; }

ReplaceOutcome ReplaceResults(const std::string& base, const std::vector<StagedResult>& set,
                              ResultSetFailure& failure) {
    // A signal waits for the end of the renames, or for their undoing.
    InterruptGuard guard;
    const std::string journal = ResultJournal(base);

    std::vector<Entry> entries;
    for (const StagedResult& r : set) {
        // A link at a result name is an earlier file like any other: the
        // link itself goes aside and is replaced, never what it points to.
        const bool present = PathExists(r.target) && !IsDirectory(r.target);
        if (r.staged.empty() && !present) continue;  // nothing to remove
        Entry e{r.target, r.staged, "", FileIdentity(r.staged), ""};
        if (present) {
            e.earlierId = FileIdentity(r.target);
            // A fresh name for the earlier file; free again before the journal names it.
            const int h = FileCreateBeside(r.target, e.backup);
            if (h < 0) {
                failure = {r.target, FileErrorText(), true, {}, {}, {}};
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
                failure = {e.target, FileErrorText(), true, {}, {}, {}};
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
        failure = {journal, FileErrorText(), true, {}, {}, {}};
        return undo(ReplaceOutcome::Failed);
    }
    // Whatever the earlier file was (a link too), its aside name goes.
    for (const Entry& e : entries)
        if (!e.backup.empty()) RemoveEntry(e.backup);
    return ReplaceOutcome::Replaced;
}

RecoverOutcome RecoverResults(const std::string& base, ResultSetFailure& failure) {
    InterruptGuard guard;
    const std::string journal = ResultJournal(base);
    if (PathExists(journal)) {
        std::vector<Entry> entries;
        std::string cause;
        if (!ReadJournal(base, entries, cause)) {
            failure = {journal, cause, false, {}, {}, {}};
            return RecoverOutcome::Refused;
        }
        if (!EarlierSetRestorable(entries, failure)) return RecoverOutcome::Unrestorable;
        if (!Undo(entries, failure)) return RecoverOutcome::Failed;
        if (!DeleteFileW(journal)) {
            failure = {journal, FileErrorText(), true, {}, {}, {}};
            return RecoverOutcome::Failed;
        }
    }
    RemoveStaleStaged(base);
    return RecoverOutcome::Recovered;
}
