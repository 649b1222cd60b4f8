#pragma once
// Integer-handle file functions over POSIX descriptors. A handle below 0 is a
// failed open or create. Reads and writes return the byte count done, or -1.
//
// A write that does not go through whole (a full disk, a file-size limit) is
// never forgotten: the handle remembers it, FileClose then reports failure,
// and FileWriteLost tells, after the close, that the file is incomplete.
// Whoever writes a file through a layer that ignores write results can thus
// still refuse to keep it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum TFileMode { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2 };
enum TSeekOrigin { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

int FileOpen(const std::string& path, int mode);
// Creates the file, or truncates an existing one, open for reading and writing.
int FileCreate(const std::string& path);
// Reads up to count bytes, retrying short reads until count or end of file.
std::int64_t FileRead(int handle, void* buffer, std::size_t count);
// Writes count bytes; a short count or -1 means the rest was lost.
std::int64_t FileWrite(int handle, const void* buffer, std::size_t count);
std::int64_t FileSeek(int handle, std::int64_t offset, int origin);
// Returns true when the handle was open, every write through it went through
// whole, and it closed cleanly.
bool FileClose(int handle);
// True for an existing regular file only (not a directory).
bool FileExists(const std::string& path);
bool DeleteFileW(const std::string& path);
// Copies source onto target; with failIfExists false an existing target is overwritten.
bool CopyFileW(const std::string& source, const std::string& target, bool failIfExists);

// A number that names this opening of the handle: different for every open
// or create of the process, so that what is known of the file behind a
// handle number can be told from what belonged to an earlier file closed
// under the same number. 0 for a handle that is not open.
std::uint64_t FileOpening(int handle);

// True when a write through the open handle did not go through whole.
bool FileWriteFailed(int handle);

// Creates a new file with a fresh name beside target (same folder, the
// target's name with the suffix ".part-" and six letters or digits), for a
// result that is renamed over target only once it is complete. Returns the
// handle (below 0 on failure) and the name. A signal that ends the run
// removes the file (platform/Interrupt.h) until it is renamed or deleted.
int FileCreateBeside(const std::string& target, std::string& tempPath);
// The files that FileCreateBeside could have made for target: its name with
// ".part-" and six letters or digits, in its folder (regular files, and
// symbolic links that an earlier file of target's name was).
std::vector<std::string> StagedFilesBeside(const std::string& target);
// Renames from over to (replacing it) within one file system.
bool FileRename(const std::string& from, const std::string& to);
// True when anything (a file, a folder, a dangling link) has this name.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Removes the name path when it is anything but a folder: a file, or a
// symbolic link itself (never what it points to).
bool RemoveEntry(const std::string& path);
// The device and inode of the name path itself (a link is not followed), as
// text, or "" when nothing has this name. A rename keeps it.
std::string FileIdentity(const std::string& path);
// Writes the file's data through to the device.
bool FileSync(int handle);

// Takes an advisory exclusive lock (flock) on the file or folder at path,
// without waiting, and holds it until the process ends or UnlockPath is
// called with the returned handle. Below 0 on failure; FileLockBusy then
// tells whether another process holds the lock.
int LockPath(const std::string& path);
// The same for a lock file, created when missing (never through a symbolic
// link) and left in place: every process that locks this name shares its inode.
int LockFile(const std::string& path);
void UnlockPath(int handle);
bool FileLockBusy();

// Copies source to a fresh name beside target (as FileCreateBeside), for a
// result renamed over target only once every result is complete. On failure
// the partial copy is removed and tempPath is empty; target is never touched.
bool CopyFileBeside(const std::string& source, const std::string& target, std::string& tempPath);

// True when a write to the file at path, made through a handle that FileCreate
// or FileOpen gave for exactly this path text, was lost since the file was
// last created. Deleting the file, or creating it again, clears the mark.
bool FileWriteLost(const std::string& path);

// The cause of the last failed open, create, write, close, copy or replace of
// this layer, as the system words it ("No space left on device"); for a lost
// write of FileWriteLost's path, that write's cause.
std::string FileErrorText();
std::string FileWriteLostCause(const std::string& path);

// Test seam: pretends the disk has only `bytes` bytes free for the writes of
// this layer from now on (writes past them fail as on a full disk); nullopt
// ends the pretence.
void SimulateFreeDiskSpace(std::optional<std::uint64_t> bytes);
