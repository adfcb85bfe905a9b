// The player's controls of the running show and game: pause and frame steps, full screen at a
// key, screenshots, the information overlay, and the real-time frame-times file. Looping at the
// end of the show is the dispatcher's (g_config.loop).
//
// Keys (each press acts once, also a press and release between two frames):
//   space          pause and resume the show: the soundtrack pauses with the picture and the
//                  clock holds (in the game, space fires instead)
//   . and ,        while paused: one frame (1/60 s) forward or back, an exact seek, so the
//                  picture is the one a capture shows at that clock
//   F11, Alt+Enter the window and the desktop's full screen in turn; the render size stays and
//                  the picture is scaled to fit with its aspect kept (black bars)
//   F12            a screenshot of the frame on screen at the render size (app/screenshot.h);
//                  its path is printed on standard output
//   F1             the information overlay (app/info_overlay.h) in the top-left corner
//
// Use: the entry point calls player_open before the window opens and player_close before it
// releases the window; the idle pass (app/shell.cpp) calls player_keys before its frame and
// player_frame_end after it (also when no frame was drawn, as while paused), before the buffer
// swap. A capture calls none of them, so nothing here changes a captured frame: the overlay is
// drawn after the frame has been kept and a screenshot is made from the kept frame.
//
// Failures: a frame-times file that cannot be written is refused by player_open with its name
// (the program then ends with 1 before the window opens); a screenshot that cannot be written
// and a refused full screen are reported on standard error and the show goes on.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/info_overlay.h"

struct player_state {
    bool paused = false;            // the show is paused (space)
    bool overlay = false;           // the information overlay is shown (F1)
    bool screenshot_wanted = false; // F12 was pressed; taken once the frame is kept
    // The fraction of the render size the scenes are drawn at, as the overlay shows it.
    double render_scale = 1;
    int64_t frames_shown = 0;          // frames drawn since the start
    double last_shown = -1;            // steady-clock seconds of the last drawn frame
    fps_meter fps;
};
extern player_state g_player;

// Opens the real-time frame-times file (app/frame_times.h; none when the name is empty); false
// after a message naming it.
bool player_open(const std::string& frame_times_file);
void player_close();
// The player's keys, taken once per idle pass before the frame.
void player_keys();
// After the idle pass's frame (drew: a frame was drawn onto the window): keeps the frame, takes
// a wanted screenshot, shows the kept frame fitted to the window when the window has another
// size than the render size or no frame was drawn, and draws the overlay on top.
void player_frame_end(bool drew);
// Pauses (true) or resumes the show.
void player_pause(bool paused);
// Moves the show to clock t for the seek keys: an exact seek; while paused the frame at the new
// clock (on the 60-per-second grid) is drawn and shown, and the show stays paused.
void player_seek(double t);
