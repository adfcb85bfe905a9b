/*
 * Writes the --frame-times file through one handle shared by every call: open replaces any earlier
 * file and writes the header, each note appends one line, and close releases the handle. While no
 * file is open, the notes do nothing.
 */
#include "app/frame_times.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::FILE* g_times = nullptr;  // the open file, if any

}  // namespace

bool frame_times_open(const std::string& path, bool real_time) {
    // Closing first means a second open never keeps the earlier handle open.
    frame_times_close();
    g_times = std::fopen(path.c_str(), "w");
    if (!g_times) {
        std::fprintf(stderr, "talvera: cannot write the frame times to %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    // The header names the same columns that the matching note function writes.
    std::fputs(real_time ? "# frame clock scene milliseconds music scale\n"
                         : "# frame clock scene milliseconds\n",
               g_times);
    return true;
}

void frame_times_note(int64_t frame, double clock, const char* scene, double milliseconds) {
    // These capture lines are not flushed per line; they reach the disk when the buffer fills or
    // at frame_times_close.
    if (g_times)
        std::fprintf(g_times, "%lld %.6f %s %.3f\n", static_cast<long long>(frame), clock, scene,
                     milliseconds);
}

void frame_times_note_shown(int64_t frame, double clock, const char* scene, double milliseconds,
                            double music, double scale) {
    if (!g_times) return;
    std::fprintf(g_times, "%lld %.6f %s %.3f %.6f %.3f\n", static_cast<long long>(frame), clock,
                 scene, milliseconds, music, scale);
    // A real-time run may be ended by a signal: each line is whole on disk.
    std::fflush(g_times);
}

void frame_times_close() {
    if (g_times) std::fclose(g_times);
    // Clearing the handle makes later notes and a second close do nothing.
    g_times = nullptr;
}
