#pragma once
// Integer-handle file functions over POSIX descriptors. A handle below 0 is a
// failed open or create. Reads and writes return the byte count done, or -1.
#include <cstddef>
#include <cstdint>
#include <string>

enum TFileMode { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2 };
enum TSeekOrigin { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

int FileOpen(const std::string& path, int mode);
// Creates the file, or truncates an existing one, open for reading and writing.
int FileCreate(const std::string& path);
// Reads up to count bytes, retrying short reads until count or end of file.
std::int64_t FileRead(int handle, void* buffer, std::size_t count);
std::int64_t FileWrite(int handle, const void* buffer, std::size_t count);
std::int64_t FileSeek(int handle, std::int64_t offset, int origin);
// Returns true when the handle was open and closed cleanly.
bool FileClose(int handle);
// True for an existing regular file only (not a directory).
bool FileExists(const std::string& path);
bool DeleteFileW(const std::string& path);
// Copies source onto target; with failIfExists false an existing target is overwritten.
bool CopyFileW(const std::string& source, const std::string& target, bool failIfExists);
