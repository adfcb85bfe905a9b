// Where the game's controls come from each frame: the mouse, the keyboard and a game controller
// (game/game_input.h says how they steer), or a recording played back instead of them; a run's
// time steps and controls recorded to a file; and the game's development trace.
//
// Use: the entry point calls game_session_open with the files of --record-input,
// --replay-input and --game-trace before the window opens, game_session_start once start-up
// has made the game, and game_session_close before it returns. While a replay plays, each frame
// takes its time step and controls from the next recorded line, so the run is the recorded one
// exactly; a capture then writes one picture per recorded frame (game_replay_next_step tells it
// the coming step), and a replay in real time waits for the recorded steps to pass. When the
// recording ends, the program ends with exit code 0.
//
// Failure: a recording that cannot be opened, is empty, cut short or malformed, and a record or
// trace file that cannot be written are refused before the window opens, with a message naming
// the file (and the line) on standard error: game_session_open returns false (exit code 1).
// Main thread only.
#pragma once

#include <cstddef>
#include <string>

struct game_session_request {
    std::string record_file;  // --record-input
    std::string replay_file;  // --replay-input
    std::string trace_file;   // --game-trace
};

bool game_session_open(const game_session_request& request);
// Installs the controls into the dispatcher and the trace into the game in scene slot 0.
void game_session_start();
void game_session_close();

// Whether a recording is played back.
bool game_replay_active();
// The step of the next recorded frame; false once the recording has been played.
bool game_replay_next_step(double* step);
size_t game_replay_frame_count();
