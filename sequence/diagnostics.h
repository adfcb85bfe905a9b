// Two development aids that write text files (off in the shipped program):
//   - the asset report (--asset-report): every image and model file loaded at start-up with its
//     size and slot, the totals and the load time, the sorted lists, and a copy of every loaded
//     file (once) into a collection folder;
//   - the frame log (--frame-log): the frame rate for each tenth of a second of the first 240 s,
//     smoothed and written when the program ends.
// Files: "diagnostics/3dsjpglist4.txt" with the copies under "diagnostics/brisel/", and
// "logs/vostrag2.log", in the run directory; folders are created when needed. A file that
// cannot be written stays empty; failed copies are ignored; copies never overwrite.
// Main thread only.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

constexpr const char* asset_report_file_name = "diagnostics/3dsjpglist4.txt";
constexpr const char* asset_copy_folder = "diagnostics/brisel/";
constexpr const char* frame_log_file_name = "logs/vostrag2.log";
constexpr double frame_log_seconds = 240.0;
// The smallest step the log divides by: the single-precision value of 1e-5.
constexpr double frame_log_min_step = 9.999999747378752e-06;

// Writes the report of the loaders' asset list (base/asset_list.h) to `out`, sorting the list
// by file name on the way, and copies each distinct file to copy_folder + its name (an empty
// copy_folder copies nothing). load_seconds is the time since the loads began.
void asset_report_write(std::ostream& out, double load_seconds, const std::string& copy_folder);
// The whole report at start-up: opens the report file and writes it.
void write_asset_report(double load_seconds);

struct frame_log_sample {
    double time = 0;
    double rate = 0;
    int32_t marker = 0;
};
struct frame_log_state {
    std::string file_name;                  // empty while no log is open
    double planned_seconds = 0;
    std::vector<frame_log_sample> samples;  // one per tenth of a second
};
extern frame_log_state g_frame_log;

// Starts a log of planned_seconds: sample j holds (j / 10, 0, 0).
void open_frame_log(const std::string& file_name, double planned_seconds);
// Keeps (time, rate, marker) in the sample of time's tenth; nothing outside the planned length.
// No allocation, no output.
void log_frame(double rate, double time, int32_t marker);
// Writes the sample count, smooths the rates and writes every sample, then closes the log.
void finish_frame_log();
// The writing part of finish_frame_log, to any stream.
void frame_log_write(std::ostream& out, std::vector<frame_log_sample>& samples);
