// Capture mode and seeking: the show rendered at a fixed frame rate however slow the machine,
// written as numbered PNG files or piped to ffmpeg as a video with the soundtrack; and the
// player's start at any clock time.
//
// Both run the show in fixed steps (sequence/clock.h): frame k is drawn at clock k / fps, so the
// frames of a capture depend only on their number. Frames before the start are run for their
// time keeping only (scene_drawing_skipped), which gives every scene the gates, hand-overs,
// carries and speed-ups it would have had, and draws nothing.
//
// Use: the entry point opens the window (which runs start-up) and then calls run_capture instead
// of the message loop, or show_seek_to (sequence/show_seek.h) before the message loop. Failures (an output folder that
// cannot be made, a file that cannot be written, ffmpeg missing or failing) are printed with the
// path and end the capture with exit code 1; what was written stays. Escape or closing the
// window stops a capture cleanly. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct capture_request {
    std::string output;  // a folder for PNG files, or a file ending in .mp4 or .mkv
    int fps = 60;
    double from = 0;      // clock seconds, included
    double to = -1;       // clock seconds, excluded; negative = the end of the show
    std::string frame_times;  // when set: one line per drawn frame with its milliseconds
    bool lossless = false;    // a video in FFV1 and FLAC instead of H.264 and AAC (.mkv only)
};

// The frames a capture writes: k_first <= k < k_end, frame k at clock k / fps.
struct capture_range {
    int64_t first = 0, end = 0;
};
capture_range capture_frames(const capture_request& request);

// True when the output names a video file rather than a folder.
bool capture_output_is_video(const std::string& output);

// Checks before the window opens that the output can be written: makes the folder, or finds
// ffmpeg for a video. Prints what is wrong, with the path, and returns false.
bool capture_prepare_output(const capture_request& request);

// Runs the capture; returns the process exit code.
int run_capture(const capture_request& request);

// Writes an RGB picture (rows top-down) as PNG; false on failure.
bool write_png_rgb(const std::string& file_name, const uint8_t* rgb, int width, int height);
