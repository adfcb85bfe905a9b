// The player's controls: how the mouse, the keyboard and a game controller become the game's
// steering, pull-back and fire; how those reach the game through the frame record; and the
// text form in which a run's time steps and controls are recorded and replayed.
//
// Devices: the mouse's x across the window sets the lane (left edge of the picture = lane 0,
// right edge = lane 1) and its y the pull-back (top = none, bottom = the full 20 units); the
// left arrow or A and the right arrow or D move the lane, the up and down arrows the pull-back,
// at one full range per second; a controller's left stick does the same in proportion to its
// deflection (a dead zone of 0.2 around the middle). Whichever device moved last wins: the
// mouse acts only when it moves. Fire is the left button, space, ctrl, either trigger of a
// controller (past half way) or its south button. The right button refills the energy.
//
// Fire and refill act on every press, also one that is pressed and released between two frames
// (a tap, or a click on a slow machine): each press of the button or a fire key gives the game
// at least one frame with fire on, and two presses of fire are kept apart by a frame with fire
// off, because the rules shoot at once only on a fresh press. While held, fire stays on (the
// rules repeat the shots) and so does the refill.
//
// Recording: one text line per frame, "step steer pull fire refill", after a header line. A step
// is written with 17 significant digits, so a replay reads back the exact doubles and runs exactly
// as the recorded run did. Reading refuses a file that cannot be read (base/file_read.h: missing,
// a folder, a pipe, empty, oversized), lacks the header, has a line that is not five numbers in
// their ranges, or ends in a line without its end of line (a file cut short); the message names
// the file and the line.
//
// Nothing here touches a device or OpenGL; the caller samples the devices (app/). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct frame_state;
struct game_state;
struct game_frame_input;

// The controls of one frame, independent of the window's size.
struct game_controls {
    double steer = 0.5;   // 0..1: the lane
    double pull = 0;      // 0..1: the pull-back, of its 20 units
    bool fire = false;
    bool refill = false;  // the right mouse button
};

// The devices as sampled at the head of a frame.
struct game_devices {
    bool mouse_moved = false;            // the pointer moved since the last frame
    double mouse_x = 0, mouse_y = 0;     // position in the window, fractions 0..1
    bool mouse_left = false, mouse_right = false;
    bool key_left = false, key_right = false, key_up = false, key_down = false;
    bool key_fire = false;               // space or ctrl
    int fire_presses = 0;                // presses of the left button, space and ctrl since the last frame
    int refill_presses = 0;              // presses of the right button since the last frame
    double stick_x = 0, stick_y = 0;     // left stick, -1..1 (y down positive)
    double trigger = 0;                  // the further pressed trigger, 0..1
    bool pad_fire = false;               // the south button
};

constexpr double game_steer_rate = 1.0;   // ranges per second for keys and a full stick
constexpr double game_stick_dead_zone = 0.2;

// Control state kept between frames: the keys and the stick move the steering, the mouse sets
// it; fire presses wait their turn.
struct game_steering {
    double steer = 0.5;
    double pull = 0;
    int fire_pending = 0;   // fire presses not yet given a frame of their own
    bool fire_on = false;   // the fire control of the last frame
};
game_controls game_controls_sample(game_steering& steering, const game_devices& devices, double step);

// Puts the controls into the frame record so that the game's scaling by the window's size gives
// them back: cam_pos x = 10 steer (w / 1280), y = 10 pull (h / 1280); fire and right_button
// 1 or 0.
void game_controls_to_frame(const game_controls& controls, int window_width, int window_height,
                            frame_state& state);

// What the game reads from its copy of the frame record: cam_pos x divided by (w / 1280) and y
// by (h / 1280), z, fire; the right button comes from the shared record itself.
game_frame_input game_frame_input_from(const frame_state& copy, const frame_state& shared,
                                       int window_width, int window_height);

// One recorded frame.
struct game_input_frame {
    double step = 0;
    game_controls controls;
};

extern const char* const game_input_header;
// The header line and one frame's line, each with its end of line.
std::string game_input_header_line();
std::string game_input_line(const game_input_frame& frame);

// Parses a whole recording. On failure returns false and sets error to "FILE line N: problem".
bool game_input_parse(const std::string& text, const std::string& file_name,
                      std::vector<game_input_frame>& frames, std::string& error);
// Reads and parses the file; a file that cannot be opened is an error naming it.
bool game_input_read(const std::string& file_name, std::vector<game_input_frame>& frames,
                     std::string& error);

// One line of the game trace: frame number, game time, step, lane, energy, score, hazards in
// reach, the run number and whether the frame shot (1) or not (0), with the header line that
// names the columns.
std::string game_trace_header_line();
std::string game_trace_line(int64_t frame, const game_state& state);
