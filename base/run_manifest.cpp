/*
 * Writes and checks manifests of a run directory. Each line records a file's SHA-256 as 64
 * lowercase hex digits, its byte count and its normalised path. manifest_write hashes the listed
 * files and writes sorted lines into one .txt under manifest_folder. manifest_read gathers the
 * lines of every .txt there and reports malformed lines and repeated paths. manifest_compare
 * hashes one entry's file again and describes any difference. Both sides pass paths through
 * manifest_path.
 */
#include "base/run_manifest.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/file_read.h"
#include "base/sha256.h"

namespace fs = std::filesystem;

namespace {

// An empty run directory leaves the path as given, relative to the working directory.
std::string joined(const std::string& run_dir, const std::string& path) {
    return run_dir.empty() ? path : run_dir + "/" + path;
}

bool hex_digest(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// One line "<digest> <size> <path>"; false when it does not have that form.
bool entry_parse(const std::string& line, manifest_entry& out) {
    // The path is everything after the second space, so it may itself contain spaces; an empty
    // path is refused.
    const size_t first = line.find(' ');
    if (first == std::string::npos) return false;
    const size_t second = line.find(' ', first + 1);
    if (second == std::string::npos || second + 1 >= line.size()) return false;
    out.sha256 = line.substr(0, first);
    const std::string size = line.substr(first + 1, second - first - 1);
    out.path = line.substr(second + 1);
    // At most 19 digits keeps the value inside 64 bits, so stoull cannot throw.
    if (!hex_digest(out.sha256) || size.empty() || size.size() > 19 ||
        size.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out.size = std::stoull(size);
    // A path that is not already normalised, such as "./a//b", is refused rather than matched.
    return out.path == manifest_path(out.path);
}

}  // namespace

// Runs of slashes collapse to one, then leading "./" prefixes are stripped: ".//x" becomes "./x"
// and then "x".
std::string manifest_path(const std::string& path) {
    std::string out;
    for (char c : path)
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    while (out.rfind("./", 0) == 0) out.erase(0, 2);
    return out;
}

bool manifest_entry_of(const std::string& file, manifest_entry& out, std::string& problem) {
    const int fd = file_open(file, file_kind_generated, problem);
    if (fd < 0) return false;
    sha256_state s;
    // The file is hashed in 64 KiB pieces, not read whole; the size counts the bytes actually
    // read.
    char buffer[1 << 16];
    uint64_t size = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        sha256_update(s, buffer, size_t(n));
        size += uint64_t(n);
    }
    ::close(fd);
    out.size = size;
    out.sha256 = sha256_finish_hex(s);
    return true;
}

bool manifest_write(const std::string& run_dir, const std::string& name,
                    const std::vector<std::string>& paths, std::string& error) {
    // The set sorts the paths and drops duplicates after normalising, so "a//b" and "a/b" give one
    // line.
    std::set<std::string> sorted;
    for (const std::string& p : paths) sorted.insert(manifest_path(p));
    std::string text;
    for (const std::string& p : sorted) {
        manifest_entry e;
        std::string problem;
        // Any unreadable file aborts the write before the manifest file is created.
        if (!manifest_entry_of(joined(run_dir, p), e, problem)) {
            error = joined(run_dir, p) + ": " + problem + "; it cannot go into the manifest";
            return false;
        }
        text += e.sha256 + " " + std::to_string(e.size) + " " + p + "\n";
    }
    const std::string folder = joined(run_dir, manifest_folder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string file = folder + "/" + name + ".txt";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = file + ": cannot be written";
        return false;
    }
    return true;
}

bool manifest_read(const std::string& run_dir, std::vector<manifest_entry>& out,
                   std::vector<std::string>& problems) {
    out.clear();
    const std::string folder = joined(run_dir, manifest_folder);
    std::error_code ec;
    // A missing folder means there is no manifest and gives false; unreadable files in the folder
    // give true with problems.
    if (!fs::is_directory(folder, ec)) return false;
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(folder, ec))
        if (item.path().extension() == ".txt") files.push_back(item.path().filename().string());
    // Files are read in name order, so the listing of a path that is kept does not depend on
    // directory order.
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    for (const std::string& name : files) {
        const std::string file = std::string(manifest_folder) + "/" + name;
        std::string text, problem;
        if (!file_read_text(joined(run_dir, file), file_kind_manifest, text, problem)) {
            problems.push_back(file + ": " + problem);
            continue;
        }
        std::istringstream in(text);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            manifest_entry e;
            if (!entry_parse(line, e)) {
                problems.push_back(file + ": line " + std::to_string(n) +
                                   " is not \"<SHA-256> <size> <path>\"");
                continue;
            }
            // Duplicates are caught across all manifest files; the first listing wins.
            if (!seen.insert(e.path).second) {
                problems.push_back(file + ": line " + std::to_string(n) + " lists " + e.path +
                                   " a second time");
                continue;
            }
            out.push_back(e);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const manifest_entry& a, const manifest_entry& b) { return a.path < b.path; });
    return true;
}

std::string manifest_compare(const std::string& run_dir, const manifest_entry& entry) {
    const std::string file = joined(run_dir, entry.path);
    std::error_code ec;
    if (!fs::exists(file, ec)) return "missing";
    manifest_entry now;
    std::string problem;
    // A file that exists but that file_open refuses, for example an empty one, returns that
    // reason.
    if (!manifest_entry_of(file, now, problem)) return problem;
    if (now.size != entry.size)
        return std::to_string(now.size) + " bytes, generated with " + std::to_string(entry.size);
    if (now.sha256 != entry.sha256) return "same size as generated, different SHA-256";
    // An empty string means the file matches; every mismatch gives a non-empty description.
    return "";
}
