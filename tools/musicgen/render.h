// From a score to finished stereo samples: voices spread over threads, echo and reverb, then
// the master stage (low cut, loudness to a target, peak limiter).
//
//   std::vector<float> pcm = score_mix(score_show(), 0.0, 405.0, 2);
//   master_report r = master_loudness(pcm, -14.0, -2.0f);
//
// Output is interleaved stereo float at `sample_rate`, identical for any thread count (each
// thread's voices are fixed by a deterministic split and buses are summed in a fixed order).
#pragma once

#include <vector>

#include "tools/musicgen/score.h"

// Renders the stretch [from_seconds, from_seconds + seconds) of the score.
std::vector<float> score_mix(const score& s, double from_seconds, double seconds, int threads);

struct master_report {
    double loudness = 0;  // LUFS after mastering
    float peak = 0;       // linear sample peak after mastering
};
// Brings the integrated loudness to `target_lufs` (measured over [measure_from, measure_to)
// frames, the whole buffer when both are 0) and keeps every sample under `ceiling_db`.
master_report master_loudness(std::vector<float>& stereo, double target_lufs, float ceiling_db,
                              size_t measure_from = 0, size_t measure_to = 0);
// Scales a short effect so its peak sits at `peak_db`.
master_report master_peak(std::vector<float>& stereo, float peak_db);
