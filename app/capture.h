// Capture mode and seeking: the show rendered at a fixed frame rate however slow the machine,
// written as numbered PNG files or piped to ffmpeg as a video with the soundtrack; and the
// player's start at any clock time.
//
// Both run the show in fixed steps (sequence/clock.h): frame k is drawn at clock k / fps, so the
// frames of a capture depend only on their number. Frames before the start are run for their
// time keeping only (scene_drawing_skipped), which gives every scene the gates, hand-overs,
// carries and speed-ups it would have had, and draws nothing.
//
// Use: the entry point checks the output with capture_prepare_output before the window opens,
// then opens the window (which runs start-up) and calls run_capture instead of the message loop,
// or show_seek_to (sequence/show_seek.h) before the message loop.
//
// Failures are printed with the path and end the capture with exit code 1; what was written
// stays. Before any frame is drawn: an output folder that cannot be made or written into, ffmpeg
// missing, a video's soundtrack that cannot be played (as a real-time run refuses it; --mute
// makes a video without sound). During the capture: a frame that cannot be written (a full
// disk: the message names the frame's file; each frame is written under a name of its own and
// renamed when whole, so no half picture is left under a frame's name), ffmpeg dying or failing
// (the message has its last lines). Escape or closing the window stops a capture cleanly with
// exit code 0, SIGINT or SIGTERM with 130 or 143: the frames written so far are whole, and a
// video ends at its last frame, its sound too. Main thread only (the frames are written on a
// thread of the capture's own).
#pragma once

#include <cstdint>
#include <string>

struct capture_request {
    std::string output;  // a folder for PNG files, or a file ending in .mp4 or .mkv
    int fps = 60;
    double from = 0;      // clock seconds, included
    double to = -1;       // clock seconds, excluded; negative = the end of the show
    std::string frame_times;  // when set: one line per drawn frame with its milliseconds
};

// The frames a capture writes: k_first <= k < k_end, frame k at clock k / fps.
struct capture_range {
    int64_t first = 0, end = 0;
};
capture_range capture_frames(const capture_request& request);

// True when the output names a video file rather than a folder.
bool capture_output_is_video(const std::string& output);

// Checks before the window opens that the output can be written: makes the folder and writes a
// probe file into it (for a video, into the video's folder), finds ffmpeg for a video and loads
// its soundtrack. Prints what is wrong, with the path, and returns false.
bool capture_prepare_output(const capture_request& request);

// Runs the capture; returns the process exit code.
int run_capture(const capture_request& request);

// The file of frame k in a capture folder: "<folder>/000123.png".
std::string capture_frame_file(const std::string& folder, int64_t k);

// Writes an RGB picture (rows top-down) as PNG, under ".<name>.part" beside it and then renamed
// to its name. Empty on success, else the system's reason; nothing is left behind on failure.
std::string write_png_rgb(const std::string& file_name, const uint8_t* rgb, int width, int height);
