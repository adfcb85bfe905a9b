// The run directory's manifest: what the generators wrote into it, file by file, so that
// --check-assets can tell a file that is missing, cut short or changed since it was generated,
// even where the damaged file still decodes (an OBJ cut between two face lines, an MP3 cut
// between two frames).
//
// Layout: the folder "manifest/" of the run directory holds one text file per generator
// ("assetgen.txt", "musicgen.txt", "effects.txt"); each line is
//   <SHA-256, 64 hex digits> <size in bytes> <path>
// with the path relative to the run directory, '/' between folders (never doubled), and
// possibly spaces in it (the rest of the line). Each generator replaces its own file only, so
// generators may run at the same time.
//
// Use: a generator collects the paths it wrote and calls manifest_write once at the end; the
// asset check calls manifest_read and manifest_compare. Failures: manifest_write returns false
// with `error` naming the file that could not be read or written; manifest_read returns false
// when the run directory has no manifest folder, and lists each line it cannot read (file and
// line number) in `problems`. Pure file work; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The folder of the manifest files, inside the run directory.
constexpr const char* manifest_folder = "manifest";

struct manifest_entry {
    std::string path;    // relative to the run directory, normalised (manifest_path)
    uint64_t size = 0;   // bytes
    std::string sha256;  // 64 lower-case hex digits
};

// A path as the manifest writes it: "./" prefixes and doubled '/' removed ("test_video2//0001.png"
// becomes "test_video2/0001.png").
std::string manifest_path(const std::string& path);

// Size and digest of a file. False, with the problem, when it cannot be read (base/file_read.h).
bool manifest_entry_of(const std::string& file, manifest_entry& out, std::string& problem);

// Writes <run_dir>/manifest/<name>.txt for the given paths (relative to run_dir, in any order;
// the file lists them sorted, each once), creating the folder.
bool manifest_write(const std::string& run_dir, const std::string& name,
                    const std::vector<std::string>& paths, std::string& error);

// Every entry of every "*.txt" file in <run_dir>/manifest/, sorted by path. A path listed twice
// is a problem too.
bool manifest_read(const std::string& run_dir, std::vector<manifest_entry>& out,
                   std::vector<std::string>& problems);

// How the file at <run_dir>/<entry.path> stands against its entry: empty when it has the listed
// size and digest, otherwise what differs ("missing", "N bytes, generated with M",
// "same size, different SHA-256").
std::string manifest_compare(const std::string& run_dir, const manifest_entry& entry);
