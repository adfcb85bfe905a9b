#include "app/frame_times.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// The open file, the frames noted and the last swap's wall time (negative before the first).
struct frame_times_state {
    std::FILE* file = nullptr;
    int64_t frames = 0;
    double last_swap = -1;
};
frame_times_state g_times;

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool frame_times_open(const std::string& path) {
    frame_times_close();
    g_times.file = std::fopen(path.c_str(), "w");
    if (!g_times.file) {
        std::fprintf(stderr, "talvera: cannot write the frame times to %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::fprintf(g_times.file, "# frame clock scene milliseconds\n");
    return true;
}

void frame_times_note(int64_t frame, double clock, const char* scene, double milliseconds) {
    if (!g_times.file) return;
    std::fprintf(g_times.file, "%lld %.6f %s %.3f\n", static_cast<long long>(frame), clock, scene,
                 milliseconds);
    ++g_times.frames;
}

void frame_times_swapped(double clock, const char* scene) {
    if (!g_times.file) return;
    const double now = wall_seconds();
    if (g_times.last_swap >= 0)
        frame_times_note(g_times.frames + 1, clock, scene, (now - g_times.last_swap) * 1000.0);
    g_times.last_swap = now;
}

void frame_times_close() {
    if (g_times.file) std::fclose(g_times.file);
    g_times = frame_times_state{};
}
