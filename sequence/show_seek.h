// Exact seeking: the show is moved to a clock time by running its frames from the first one at
// 60 per second without drawing, the same frames a capture from 0 runs, so the picture after a
// seek is the one a capture shows at that time. Used by --start, by the seek keys of the
// running show (arrows: 10 s back or forward; Page Up and Page Down: the previous or next
// scene's start) and by the paused show's frame steps; and the show's start again from 0 when
// it loops. Main thread, with the scenes loaded.
#pragma once

constexpr int seek_fps = 60;
// How far the arrow keys jump.
constexpr double seek_step_seconds = 10.0;

// First frame number whose clock k / fps is at or after t (a hair of tolerance keeps 20.0 * 60
// from landing on 1200.0000001).
long long first_frame_at(double t, int fps);
// Puts the show back as start-up left it: every scene's clock at its start, the chain flags
// with only the first scene active, no carry, clock and frame counter at 0.
void show_rewind();
// Rewinds and runs the frames up to clock t without drawing, then moves the music there and
// hands the clock back to the counter. False (and nothing done) when t is outside the show.
bool show_seek_to(double t);
// Seeks to frame k of the 60-per-second grid and runs that frame with its drawing: the picture
// is the one a capture at 60 frames a second writes as frame k, and the clock stands at k / 60
// exactly. False (and nothing done) when k is not a frame of the show (1 to the last before
// its end). The clock goes on from there in real time.
bool show_frame_at(long long k);
// The frame of the 60-per-second grid nearest to clock t.
long long show_frame_nearest(double t);
// The show back to its start for another pass (--loop): the scenes as start-up left them, the
// clock at 0 and the soundtrack from its beginning, in step.
void show_restart();
// Where the seek keys go from clock `now`: 10 s back or forward, or the start of the previous
// (a scene start more than a second behind, so that a second press goes further) or next scene
// of the chain; held to the show. `starts` are the chain's nominal start times in order.
double seek_target_back(double now);
double seek_target_forward(double now);
double seek_target_previous_scene(double now, const double* starts, int count);
double seek_target_next_scene(double now, const double* starts, int count);
