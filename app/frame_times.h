// The per-frame milliseconds of --frame-times: one line per drawn frame under a header line. A
// capture notes each frame's drawing plus read-back ("frame clock scene milliseconds"); a show
// played in real time notes the time since the frame before, which is what a viewer sees, with
// the soundtrack's position in seconds (-1 without one) and the render scale the frame was drawn
// at ("frame clock scene milliseconds music scale"), so that a whole run can be measured scene
// by scene.
//
// Use: frame_times_open once before the first frame (false, with a message naming the file, when
// it cannot be written), then frame_times_note per frame; frame_times_close at the end. Without
// an open file the calls do nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string>

bool frame_times_open(const std::string& path, bool real_time);
void frame_times_note(int64_t frame, double clock, const char* scene, double milliseconds);
void frame_times_note_shown(int64_t frame, double clock, const char* scene, double milliseconds,
                            double music, double scale);
void frame_times_close();
