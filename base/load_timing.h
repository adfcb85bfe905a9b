// Where start-up spends its time: seconds per kind of asset (textures, video frames, meshes,
// debris baking, recorded paths, effects, the 3DS model), gathered by scoped timers placed in
// the loaders and printed by --load-report after start-up.
//
// Use: a loader opens a load_phase_timer for its phase at its top; the time until the timer
// goes out of scope counts for that phase. Timers nest: while an inner timer runs, the outer
// phase is paused, so a texture read by the 3DS import counts as texture time and no second is
// counted twice. The timers cost two clock readings each and never fail. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

enum class load_phase { textures, video_frames, meshes, debris, recorded_paths, effects, model_3ds, count };

struct load_timing {
    double seconds[int(load_phase::count)] = {};
    int64_t calls[int(load_phase::count)] = {};
};
extern load_timing g_load_timing;

class load_phase_timer {
public:
    explicit load_phase_timer(load_phase phase);
    ~load_phase_timer();
    load_phase_timer(const load_phase_timer&) = delete;
    load_phase_timer& operator=(const load_phase_timer&) = delete;

private:
    load_phase phase_;
    const load_phase_timer* outer_;
};

// The phase's name as the report prints it ("textures", "video frames", ...).
const char* load_phase_name(load_phase phase);
// Peak resident memory of the process so far, in kibibytes (0 if the system does not say).
int64_t peak_memory_kib();
// One line per phase ("load <name> <seconds> s <calls> calls"), the rest of the total as
// "other", the total and the peak memory.
void load_report_print(std::FILE* out, double total_seconds);
