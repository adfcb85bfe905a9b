#include "base/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// "a folder", "a named pipe": what a path that is not a regular file is.
const char* non_file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// "80 MB", "1.5 MB", "99999 bytes".
std::string size_text(uint64_t bytes) {
    char text[32];
    const double mb = double(bytes) / double(file_megabyte);
    if (bytes < file_megabyte) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else if (mb >= 10) std::snprintf(text, sizeof text, "%.0f MB", mb);
    else std::snprintf(text, sizeof text, "%.1f MB", mb);
    return text;
}

// Refuses what the status describes, or returns true.
bool acceptable(const struct stat& st, const file_kind& kind, std::string& problem) {
    if (!S_ISREG(st.st_mode)) {
        const char* what = non_file_kind(st.st_mode);
        problem = std::string("is ") + what + ", not a file";
        return false;
    }
    if (st.st_size == 0) {
        problem = "is empty";
        return false;
    }
    if (uint64_t(st.st_size) > kind.max_bytes) {
        problem = "is " + size_text(uint64_t(st.st_size)) + ", more than the " +
                  size_text(kind.max_bytes) + " " + kind.name + " may have";
        return false;
    }
    return true;
}

template <typename Buffer>
bool read_into(const std::string& path, const file_kind& kind, Buffer& out, std::string& problem) {
    out.clear();
    const int fd = file_open(path, kind, problem);
    if (fd < 0) return false;
    struct stat st {};
    ::fstat(fd, &st);
    // The size seen at the open and one byte to see the end by; a file that grows meanwhile is
    // still read only up to the limit.
    out.resize(size_t(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            if (out.size() > kind.max_bytes) break;
            out.resize(out.size() + 65536);
        }
        const ssize_t n = ::read(fd, &out[used], out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        used += size_t(n);
    }
    ::close(fd);
    out.resize(used);
    if (used > kind.max_bytes) {
        problem = "grew past the " + size_text(kind.max_bytes) + " " + kind.name +
                  " may have while it was read";
        out.clear();
        return false;
    }
    if (used == 0) {
        problem = "is empty";
        return false;
    }
    return true;
}

}  // namespace

int file_open(const std::string& path, const file_kind& kind, std::string& problem) {
    problem.clear();
    // The status first: a named pipe or a device is refused without an open, which for a pipe
    // would wait for a writer and for some devices has effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        problem = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    if (!acceptable(st, kind, problem)) return -1;
    // Non-blocking, in case the path was replaced by a pipe since: the open then returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        problem = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !acceptable(st, kind, problem)) {
        if (problem.empty()) problem = std::string("cannot be opened: ") + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait; the flag is dropped so a caller sees a plain descriptor.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool file_read(const std::string& path, const file_kind& kind, std::vector<uint8_t>& bytes,
               std::string& problem) {
    return read_into(path, kind, bytes, problem);
}

bool file_read_text(const std::string& path, const file_kind& kind, std::string& text,
                    std::string& problem) {
    return read_into(path, kind, text, problem);
}

std::string file_problem_line(const std::string& path, const std::string& problem) {
    return path + ": " + problem;
}
