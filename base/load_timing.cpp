/*
 * Accumulates seconds and call counts per load phase in g_load_timing through a chain of nested
 * timers linked by their outer_ pointers. Constructing or destroying a timer first books the time
 * since the last switch to the running phase, then changes which phase is running. Only the
 * innermost timer's phase ever gains time. load_report_print reads the totals afterwards.
 */
#include "base/load_timing.h"

#include <sys/resource.h>

#include <chrono>

load_timing g_load_timing;

namespace {

// The innermost running timer and when its phase last resumed.
const load_phase_timer* g_running = nullptr;
load_phase g_running_phase = load_phase::textures;
double g_resumed_at = 0;

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Books the time since the running phase resumed to it.
void book_running(double now) {
    // With no timer running, the time is not booked, but the resume point still moves; that time
    // ends up as "other" in the report.
    if (g_running) g_load_timing.seconds[int(g_running_phase)] += now - g_resumed_at;
    g_resumed_at = now;
}

}  // namespace

// For example, a 3DS timer running since t = 2 and a textures timer opened at t = 5: 3 s go to
// 3DS, and textures runs from 5.
load_phase_timer::load_phase_timer(load_phase phase) : phase_(phase), outer_(g_running) {
    book_running(now_seconds());
    g_running = this;
    g_running_phase = phase;
    ++g_load_timing.calls[int(phase)];
}

// Timers must end in reverse order of their start, as scoped ones do; the outer phase then resumes
// from now, so its paused span is not counted.
load_phase_timer::~load_phase_timer() {
    book_running(now_seconds());
    g_running = outer_;
    if (outer_) g_running_phase = outer_->phase_;
}

const char* load_phase_name(load_phase phase) {
    switch (phase) {
    case load_phase::textures: return "textures";
    case load_phase::video_frames: return "video frames";
    case load_phase::meshes: return "meshes";
    case load_phase::debris: return "debris baking";
    case load_phase::recorded_paths: return "recorded paths";
    case load_phase::effects: return "effects";
    case load_phase::model_3ds: return "3DS";
    case load_phase::count: break;
    }
    return "?";
}

int64_t peak_memory_kib() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return int64_t(usage.ru_maxrss);  // kibibytes on Linux
}

void load_report_print(std::FILE* out, double total_seconds) {
    double counted = 0;
    for (int i = 0; i < int(load_phase::count); ++i) {
        const double s = g_load_timing.seconds[i];
        counted += s;
        std::fprintf(out, "load %-14s %9.3f s %6lld calls\n", load_phase_name(load_phase(i)), s,
                     static_cast<long long>(g_load_timing.calls[i]));
    }
    std::fprintf(out, "load %-14s %9.3f s\n", "other", total_seconds - counted);
    std::fprintf(out, "load %-14s %9.3f s\n", "total", total_seconds);
    std::fprintf(out, "load %-14s %9lld KiB\n", "peak memory", static_cast<long long>(peak_memory_kib()));
    std::fflush(out);
}
