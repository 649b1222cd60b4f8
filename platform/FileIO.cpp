#include "FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

int FileOpen(const std::string& path, int mode) {
    int flags = O_RDONLY;
    if (mode == fmOpenWrite) flags = O_WRONLY;
    if (mode == fmOpenReadWrite) flags = O_RDWR;
    if (!FileExists(path)) return -1;
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

int FileCreate(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::int64_t FileRead(int handle, void* buffer, std::size_t count) {
    if (handle < 0) return -1;
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t r = ::read(handle, p + done, count - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FileWrite(int handle, const void* buffer, std::size_t count) {
    if (handle < 0) return -1;
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t w = ::write(handle, p + done, count - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(w);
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
    return ::close(handle) == 0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFileW(const std::string& path) {
    if (!FileExists(path)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool CopyFileW(const std::string& source, const std::string& target, bool failIfExists) {
    if (!FileExists(source)) return false;
    std::error_code ec;
    const auto opt = failIfExists ? std::filesystem::copy_options::none
                                  : std::filesystem::copy_options::overwrite_existing;
    return std::filesystem::copy_file(source, target, opt, ec) && !ec;
}
