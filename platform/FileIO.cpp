#include "FileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "Interrupt.h"

namespace {

struct OpenFile {
    std::string path;
    bool writable = false;
    int lostErrno = 0;          // cause of the first write that did not go through whole
    std::uint64_t opening = 0;  // FileOpening of the handle
};

// Bookkeeping of the handles of this layer. It is never destroyed, so that
// exit handlers may still close and delete files.
struct FileTable {
    std::mutex mutex;
    std::unordered_map<int, OpenFile> open;
    std::unordered_map<std::string, int> lost;  // path -> cause of its lost write
    std::optional<std::uint64_t> freeBytes;     // test seam: simulated free space
    std::uint64_t openings = 0;                 // handles opened or created so far
};

FileTable& Table() {
    static FileTable* table = new FileTable;
    return *table;
}

thread_local int lastErrno = 0;
// What stands at a path that is no regular file (a FIFO, a device), when
// that refused the last open; null for a cause that errno words.
thread_local const char* lastNotRegular = nullptr;

void SetLastError(int err) {
    lastErrno = err;
    lastNotRegular = nullptr;
}

// What stands at a path of this mode, other than a regular file or a folder.
const char* NotRegularKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "no file of data";
}

void Register(int handle, const std::string& path, bool writable) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.open[handle] = OpenFile{path, writable, 0, ++t.openings};
}

std::string ErrnoText(int err) { return err != 0 ? std::strerror(err) : "unknown cause"; }

// The unused part of a write is lost: remember it on the handle.
void MarkLost(int handle, int err) {
    SetLastError(err);
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.open.find(handle);
    if (it != t.open.end() && it->second.lostErrno == 0) it->second.lostErrno = err;
}

}  // namespace

int FileOpen(const std::string& path, int mode) {
    int flags = O_RDONLY;
    if (mode == fmOpenWrite) flags = O_WRONLY;
    if (mode == fmOpenReadWrite) flags = O_RDWR;
    // Only a regular file opens; the cause of a refusal is the system's
    // (no such file, no permission on a folder of the path) or the kind of
    // what stands at the path.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        SetLastError(S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP);
        // Never opened, so a FIFO cannot hold the run waiting for a writer.
        if (!S_ISDIR(st.st_mode)) lastNotRegular = NotRegularKind(st.st_mode);
        return -1;
    }
    const int h = ::open(path.c_str(), flags | O_CLOEXEC);
    if (h < 0) {
        SetLastError(errno);
        return -1;
    }
    Register(h, path, mode != fmOpenRead);
    return h;
}

int FileCreate(const std::string& path) {
    // Not cut by a signal between the handler's clean-up and the process's end.
    InterruptGuard guard;
    const int h = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (h < 0) {
        SetLastError(errno);
        return -1;
    }
    Register(h, path, true);
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.lost.erase(path);
    return h;
}

std::int64_t FileRead(int handle, void* buffer, std::size_t count) {
    if (handle < 0) return -1;
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t r = ::read(handle, p + done, count - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            SetLastError(errno);
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FileWrite(int handle, const void* buffer, std::size_t count) {
    if (handle < 0) return -1;
    std::size_t allowed = count;
    {
        FileTable& t = Table();
        std::lock_guard<std::mutex> lock(t.mutex);
        if (t.freeBytes && *t.freeBytes < count) allowed = static_cast<std::size_t>(*t.freeBytes);
    }
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    int err = 0;
    while (done < allowed) {
        const ssize_t w = ::write(handle, p + done, allowed - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        // A write that takes nothing would loop for ever: the device is full.
        if (w == 0) {
            err = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    if (err == 0 && done < count) err = ENOSPC;
    {
        FileTable& t = Table();
        std::lock_guard<std::mutex> lock(t.mutex);
        if (t.freeBytes) *t.freeBytes -= std::min<std::uint64_t>(*t.freeBytes, done);
    }
    if (err != 0) {
        MarkLost(handle, err);
        if (done == 0) return -1;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FileSeek(int handle, std::int64_t offset, int origin) {
    if (handle < 0) return -1;
    int whence = SEEK_SET;
    if (origin == SEEK_FROM_CURRENT) whence = SEEK_CUR;
    if (origin == SEEK_FROM_END) whence = SEEK_END;
    return static_cast<std::int64_t>(::lseek(handle, static_cast<off_t>(offset), whence));
}

bool FileClose(int handle) {
    if (handle < 0) return false;
    OpenFile file;
    bool known = false;
    FileTable& t = Table();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto it = t.open.find(handle);
        if (it != t.open.end()) {
            file = it->second;
            known = true;
            t.open.erase(it);
        }
    }
    int lost = file.lostErrno;
    const bool closed = ::close(handle) == 0;
    // A failed close of a file being written (a network file system, a
    // delayed allocation) may also have lost data.
    if (!closed && file.writable && lost == 0) lost = errno;
    if (!closed) SetLastError(errno);
    if (lost != 0) {
        SetLastError(lost);
        if (known) {
            std::lock_guard<std::mutex> lock(t.mutex);
            t.lost[file.path] = lost;
        }
    }
    return closed && lost == 0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Unlinks path and forgets it: no longer a file to remove on an interrupt,
// nor one whose write was lost.
static bool UnlinkAndForget(const std::string& path) {
    if (::unlink(path.c_str()) != 0) {
        SetLastError(errno);
        return false;
    }
    KeepOnInterrupt(path);
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.lost.erase(path);
    return true;
}

bool DeleteFileW(const std::string& path) { return FileExists(path) && UnlinkAndForget(path); }

bool CopyFileW(const std::string& source, const std::string& target, bool failIfExists) {
    if (!FileExists(source)) {
        SetLastError(ENOENT);
        return false;
    }
    std::error_code ec;
    const auto opt = failIfExists ? std::filesystem::copy_options::none
                                  : std::filesystem::copy_options::overwrite_existing;
    const bool ok = std::filesystem::copy_file(source, target, opt, ec) && !ec;
    if (!ok) SetLastError(ec ? ec.value() : EEXIST);
    return ok;
}

std::uint64_t FileOpening(int handle) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.open.find(handle);
    return it != t.open.end() ? it->second.opening : 0;
}

bool FileWriteFailed(int handle) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.open.find(handle);
    return it != t.open.end() && it->second.lostErrno != 0;
}

int FileCreateBeside(const std::string& target, std::string& tempPath) {
    std::vector<char> name(target.begin(), target.end());
    for (char c : std::string(".part-XXXXXX")) name.push_back(c);
    name.push_back('\0');
    // The name is known to the signal handler from the moment the file exists.
    InterruptGuard guard;
    const int h = ::mkstemp(name.data());
    if (h < 0) {
        SetLastError(errno);
        tempPath.clear();
        return -1;
    }
    tempPath = name.data();
    RemoveOnInterrupt(tempPath);
    // mkstemp makes the file private; a result is as readable as any other.
    ::fchmod(h, 0644);
    Register(h, tempPath, true);
    return h;
}

bool FileRename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetLastError(errno);
        return false;
    }
    KeepOnInterrupt(from);
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.lost.find(from);
    if (it != t.lost.end()) {
        t.lost[to] = it->second;
        t.lost.erase(from);
    } else {
        t.lost.erase(to);
    }
    return true;
}

std::vector<std::string> StagedFilesBeside(const std::string& target) {
    const auto slash = target.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string prefix = target.substr(slash == std::string::npos ? 0 : slash + 1) + ".part-";
    std::vector<std::string> found;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return found;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // mkstemp's six letters and digits.
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        const std::string path = slash == std::string::npos ? name : dir + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
            found.push_back(path);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveEntry(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        SetLastError(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(EISDIR);
        return false;
    }
    return UnlinkAndForget(path);
}

std::string FileIdentity(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return "";
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

bool FileSync(int handle) {
    if (::fsync(handle) == 0) return true;
    SetLastError(errno);
    return false;
}

namespace {

// Takes an exclusive advisory lock on what h opened, without waiting;
// closes h and returns -1 when another holder has it (or h is -1).
int LockOpened(int h) {
    if (h < 0) {
        SetLastError(errno);
        return -1;
    }
    while (::flock(h, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        SetLastError(errno);
        ::close(h);
        return -1;
    }
    return h;
}

}  // namespace

int LockPath(const std::string& path) { return LockOpened(::open(path.c_str(), O_RDONLY | O_CLOEXEC)); }

int LockFile(const std::string& path) {
    return LockOpened(::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
}

void UnlockPath(int handle) {
    if (handle >= 0) ::close(handle);
}

bool FileLockBusy() { return lastErrno == EWOULDBLOCK; }

bool CopyFileBeside(const std::string& source, const std::string& target, std::string& tempPath) {
    tempPath.clear();
    const int in = FileOpen(source, fmOpenRead);
    if (in < 0) return false;
    std::string partial;
    const int out = FileCreateBeside(target, partial);
    if (out < 0) {
        const int cause = lastErrno;
        FileClose(in);
        SetLastError(cause);
        return false;
    }
    bool ok = true;
    // A block that the heap keeps from one copy to the next: a run copies
    // several files, and a fresh megabyte for each would be mapped and
    // faulted in page by page.
    std::vector<char> buffer(64 << 10);
    for (;;) {
        const std::int64_t r = FileRead(in, buffer.data(), buffer.size());
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        if (FileWrite(out, buffer.data(), static_cast<std::size_t>(r)) != r) {
            ok = false;
            break;
        }
    }
    int cause = lastErrno;
    FileClose(in);
    if (!FileClose(out) && ok) {
        ok = false;
        cause = lastErrno;
    }
    if (!ok) {
        DeleteFileW(partial);
        SetLastError(cause);
        return false;
    }
    tempPath = partial;
    return true;
}

bool FileWriteLost(const std::string& path) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.lost.count(path) != 0) return true;
    // A handle still open on the path counts as well.
    for (const auto& [handle, file] : t.open)
        if (file.path == path && file.lostErrno != 0) return true;
    return false;
}

std::string FileWriteLostCause(const std::string& path) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.lost.find(path);
    if (it != t.lost.end()) return ErrnoText(it->second);
    for (const auto& [handle, file] : t.open)
        if (file.path == path && file.lostErrno != 0) return ErrnoText(file.lostErrno);
    return ErrnoText(0);
}

std::string FileErrorText() {
    if (lastNotRegular != nullptr) return std::string("not a regular file but ") + lastNotRegular;
    return ErrnoText(lastErrno);
}

void SimulateFreeDiskSpace(std::optional<std::uint64_t> bytes) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.freeBytes = bytes;
}
