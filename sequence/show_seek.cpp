#include "sequence/show_seek.h"

#include <malloc.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/parts.h"

namespace {

// The last clock a seek may reach: one frame before the end of the show.
double last_seekable() { return show_end_clock - 1.0 / seek_fps; }

}  // namespace

long long first_frame_at(double t, int fps) { return (long long)(std::ceil(t * fps - 1e-6)); }

void show_rewind() {
    for (parts* scene : scene_slots)
        if (scene) scene->clock_rewind();
    frame_state& fs = g_frame_state;
    std::memset(fs.active, 0, sizeof fs.active);
    std::memset(fs.finished, 0, sizeof fs.finished);
    fs.active[chain_video] = 1;
    scene_carry = 0;
    demo_clock = 0;
    frame_dt = 0;
    g_dispatch.frame_counter = 0;
}

bool show_seek_to(double t) {
    if (!(t >= 0) || t >= show_end_clock) {
        std::fprintf(stderr, "talvera: %g s is outside the show (0 to %g s)\n", t, show_end_clock);
        return false;
    }
    show_rewind();
    const long long target = first_frame_at(t, seek_fps);
    const int saved_fps = g_clock.fixed_fps;
    g_clock.fixed_fps = seek_fps;
    g_clock.fixed_frame = 0;
    scene_drawing_skipped = true;
    for (long long k = 1; k < target; ++k) dispatch_frame();
    scene_drawing_skipped = false;
    g_clock.fixed_fps = saved_fps;
    // From here the counter drives the clock again, and the music plays from the clock.
    g_clock.last_frame_reading = timer_seconds();
    set_music_position(demo_clock);
    return true;
}

bool show_frame_at(long long k) {
    if (k < 1 || k > first_frame_at(last_seekable(), seek_fps)) return false;
    if (!show_seek_to(double(k) / seek_fps)) return false;
    // The seek has run frames 1 to k - 1; this one is frame k, drawn.
    const int saved_fps = g_clock.fixed_fps;
    g_clock.fixed_fps = seek_fps;
    dispatch_frame();
    g_clock.fixed_fps = saved_fps;
    g_clock.last_frame_reading = timer_seconds();
    set_music_position(demo_clock);
    return true;
}

long long show_frame_nearest(double t) { return std::llround(t * seek_fps); }

void show_restart() {
    show_rewind();
    // Each pass gives the memory it freed back to the system, so that a show looping for days
    // holds what its frames use, not the allocator's high-water mark from earlier passes.
    malloc_trim(0);
    // A fixed-step run (a test) counts its frames from the new start too.
    g_clock.fixed_frame = 0;
    clock_restart_music();
}

double seek_target_back(double now) { return std::max(now - seek_step_seconds, 0.0); }

double seek_target_forward(double now) { return std::min(now + seek_step_seconds, last_seekable()); }

double seek_target_previous_scene(double now, const double* starts, int count) {
    double target = 0;
    for (int i = 0; i < count; ++i)
        if (starts[i] < now - 1.0) target = starts[i];
    return target;
}

double seek_target_next_scene(double now, const double* starts, int count) {
    for (int i = 0; i < count; ++i)
        if (starts[i] > now) return std::min(starts[i], last_seekable());
    return now;
}
