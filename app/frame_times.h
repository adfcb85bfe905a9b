// The per-frame milliseconds of --frame-times: one line per drawn frame, "frame clock scene
// milliseconds", under a header line. A capture notes each frame's drawing plus read-back; a
// show played in real time notes the time from one buffer swap to the next, which is what a
// viewer sees, so a whole run can be measured scene by scene.
//
// Use: frame_times_open once before the first frame (false, with a message naming the file, when
// it cannot be written), then frame_times_note per frame (a capture) or frame_times_swapped after
// every buffer swap (real time); frame_times_close at the end. Without an open file the calls do
// nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string>

bool frame_times_open(const std::string& path);
void frame_times_note(int64_t frame, double clock, const char* scene, double milliseconds);
// Real time: the frame just swapped, timed from the previous swap (the first swap only starts
// the watch).
void frame_times_swapped(double clock, const char* scene);
void frame_times_close();
