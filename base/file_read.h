// Every file the program reads is opened here, one way: a path that is not a regular file (a
// folder, a named pipe, a device, a socket) is refused without being opened for reading, so a
// pipe cannot hold start-up; so are a file the process may not read, an empty file and a file
// larger than the limit of its kind. The readers above (meshes, the 3DS model, the recorded
// path, images, effects, sounds, the state file, game recordings, the asset check and its
// manifest) take their bytes from here, whole and in memory, and then decode them.
//
// Use: file_read(path, file_kind_mesh, bytes, problem), or file_open for a reader that streams
// (the manifest's digests). Failure: false (or -1) with `problem` saying what is wrong, without
// the file name ("is a folder, not a file", "cannot be opened: No such file or directory",
// "is 80 MB, more than the 64 MB a mesh may have"); the caller names the file and says what the
// program does without it. Nothing here throws or prints. Any thread: no shared state (the
// video frames are read on several).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a file is read as, and the most it may hold. The limits are far above anything the
// generators write and low enough that a wrong file cannot fill the memory.
struct file_kind {
    const char* name;    // for messages: "a mesh", "an image"
    uint64_t max_bytes;  // a larger file is refused before it is read
};

constexpr uint64_t file_megabyte = uint64_t(1) << 20;
constexpr file_kind file_kind_mesh{"a mesh", 64 * file_megabyte};
constexpr file_kind file_kind_model{"a 3DS model", 64 * file_megabyte};
constexpr file_kind file_kind_recorded_path{"a recorded path", 16 * file_megabyte};
constexpr file_kind file_kind_image{"an image", 64 * file_megabyte};
constexpr file_kind file_kind_effect{"an effect", 1 * file_megabyte};
constexpr file_kind file_kind_sound{"a sound", 32 * file_megabyte};
constexpr file_kind file_kind_state{"a state file", 64 * file_megabyte};
constexpr file_kind file_kind_recording{"a game recording", 64 * file_megabyte};
constexpr file_kind file_kind_settings{"a settings file", 1 * file_megabyte};
constexpr file_kind file_kind_manifest{"a manifest", 16 * file_megabyte};
// Any file of the run directory, read piecewise for its digest (the largest is the soundtrack).
constexpr file_kind file_kind_generated{"a generated file", 256 * file_megabyte};

// Opens a regular, non-empty file of at most kind.max_bytes for reading and returns its
// descriptor (close-on-exec; the caller closes it), or -1 with the problem.
int file_open(const std::string& path, const file_kind& kind, std::string& problem);

// The whole file into `bytes` (cleared first); false with the problem, `bytes` then empty.
bool file_read(const std::string& path, const file_kind& kind, std::vector<uint8_t>& bytes,
               std::string& problem);
// The same into a string, for text formats.
bool file_read_text(const std::string& path, const file_kind& kind, std::string& text,
                    std::string& problem);

// "<path>: <problem>", the form every reader's line takes.
std::string file_problem_line(const std::string& path, const std::string& problem);
