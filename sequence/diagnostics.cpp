/*
 * Writes the two development reports. asset_report_write walks the loaders' global asset list
 * several times: first in load order for each kind, then, after sorting it by name, the image
 * names, and last the distinct names of each kind, copying each distinct file into the copy
 * folder. The frame log keeps one sample per tenth of a second in g_frame_log. open_frame_log
 * sizes and stamps the samples, log_frame fills them while the program runs, and finish_frame_log
 * smooths the rates, writes the file and resets the state, so it must come last.
 */
#include "sequence/diagnostics.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/asset_list.h"

// Starts with no samples, so log_frame keeps nothing until open_frame_log sizes the vector.
frame_log_state g_frame_log;

namespace fs = std::filesystem;

namespace {

// A line end flushes, as the report is written for reading while the program runs.
std::ostream& end_line(std::ostream& out) { return out << "\n" << std::flush; }

// A bare name has no parent and creates nothing. Failures are dropped, so it is the later open or
// copy that fails.
void create_parent_folders(const std::string& file_name) {
    std::error_code ignored;
    const fs::path parent = fs::path(file_name).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ignored);
}

// A loaded file's name is a path inside the run directory; one that is absolute or climbs out of
// it (a name taken from inside a model, say) would put its copy outside the copy folder.
bool stays_inside(const std::string& file_name) {
    const fs::path p(file_name);
    if (p.is_absolute() || file_name.empty()) return false;
    for (const fs::path& part : p)
        if (part == "..") return false;
    return true;
}

// The target is a plain concatenation, so copy_folder must end in its own slash: a folder "out/"
// plus "textures/a.jpg" gives "out/textures/a.jpg". skip_existing keeps the first copy of a name,
// and the error code swallows a missing source.
void copy_once(const std::string& file_name, const std::string& copy_folder) {
    if (copy_folder.empty() || !stays_inside(file_name)) return;
    const std::string target = copy_folder + file_name;
    create_parent_folders(target);
    std::error_code ignored;
    fs::copy_file(file_name, target, fs::copy_options::skip_existing, ignored);
}

}  // namespace

void asset_report_write(std::ostream& out, double load_seconds, const std::string& copy_folder) {
    end_line(out) << "-- JPG LIST";
    end_line(out);
    // Adds width × height × 3 for every record, models included, so a 640×480 image adds 921600.
    int64_t bytes = 0;
    for (const asset_record& r : asset_list) {
        bytes += int64_t(r.width) * r.height * 3;
        if (r.asset_kind == asset_kind_image)
            out << r.file_name << " (" << r.width << "," << r.height << ") @ " << r.slot << " position. ",
                end_line(out);
    }
    end_line(out) << "-- 3DS LIST";
    end_line(out);
    for (const asset_record& r : asset_list)
        if (r.asset_kind == asset_kind_model)
            out << r.file_name << " " << r.slot << " position. ", end_line(out);
    // size() counts every record, repeats included; the distinct count is written at the end.
    end_line(out) << "Total : " << asset_list.size() << " files,  " << bytes << " bytes";
    end_line(out);
    out << "Loadtime :" << load_seconds;
    end_line(out);
    end_line(out);
    end_line(out);

    // Sorts the global list itself, so later readers see it by name. Being stable, the sort keeps
    // load order among equal names.
    std::stable_sort(asset_list.begin(), asset_list.end(),
                     [](const asset_record& a, const asset_record& b) { return a.file_name < b.file_name; });
    out << "-- JPG Sorted";
    end_line(out);
    for (const asset_record& r : asset_list)
        if (r.asset_kind == asset_kind_image) out << "Name  : " << r.file_name, end_line(out);

    int distinct = 0;
    // There is one pass per kind and seen restarts for each, so a name recorded under both kinds
    // is listed in both passes.
    for (int32_t kind : {asset_kind_image, asset_kind_model}) {
        end_line(out) << (kind == asset_kind_image ? "-- JPG LIST" : "-- 3DS LIST");
        end_line(out);
        std::set<std::string> seen;
        for (const asset_record& r : asset_list) {
            // A false second from insert marks a repeat, which is neither written, counted nor
            // copied.
            if (r.asset_kind != kind || !seen.insert(r.file_name).second) continue;
            out << "Name  : " << r.file_name;
            end_line(out);
            ++distinct;
            copy_once(r.file_name, copy_folder);
        }
    }
    end_line(out) << "Total sorted : " << distinct << std::flush;
}

void write_asset_report(double load_seconds) {
    create_parent_folders(asset_report_file_name);
    std::ofstream out(asset_report_file_name, std::ios::trunc);
    asset_report_write(out, load_seconds, asset_copy_folder);
}

// 240 s gives 2400 samples stamped 0, 0.1, …, 239.9, and a negative length gives none. Any earlier
// samples are replaced.
void open_frame_log(const std::string& file_name, double planned_seconds) {
    g_frame_log.file_name = file_name;
    g_frame_log.planned_seconds = planned_seconds;
    const int64_t n = int64_t(planned_seconds * 10);
    g_frame_log.samples.assign(size_t(std::max<int64_t>(n, 0)), frame_log_sample{});
    for (size_t j = 0; j < g_frame_log.samples.size(); ++j) g_frame_log.samples[j].time = double(j) / 10;
}

// A time of 12.34 lands in sample 123, and the last frame within a tenth overwrites the earlier
// ones. The negated test also rejects NaN.
void log_frame(double rate, double time, int32_t marker) {
    const double tenth = time * 10;
    if (!(tenth >= 0) || tenth >= double(g_frame_log.samples.size())) return;
    g_frame_log.samples[size_t(tenth)] = frame_log_sample{time, rate, marker};
}

// Writes the count, then three lines per sample: time, rate and marker. The rates are smoothed in
// place, so the caller's vector changes.
void frame_log_write(std::ostream& out, std::vector<frame_log_sample>& s) {
    const int64_t n = int64_t(s.size());
    out << n;
    end_line(out);
    // Each rate becomes the mean of a forward and a backward weighted window; the backward one
    // reads the values already smoothed in this pass.
    for (int64_t j = 3; j <= n - 4; ++j) {
        // j runs from 3 to n − 4 so that j ± 3 stays in range, and fewer than 7 samples are
        // written unsmoothed. The weights 10 + 6 + 3 + 2 sum to 21, so a steady rate of 60 stays
        // 60.
        const double ahead = (10 * s[j].rate + 6 * s[j + 1].rate + 3 * s[j + 2].rate + 2 * s[j + 3].rate) / 21;
        const double behind = (10 * s[j].rate + 6 * s[j - 1].rate + 3 * s[j - 2].rate + 2 * s[j - 3].rate) / 21;
        s[j].rate = (ahead + behind) / 2;
    }
    for (const frame_log_sample& sample : s) {
        out << sample.time;
        end_line(out) << sample.rate;
        end_line(out) << sample.marker;
        end_line(out);
    }
}

void finish_frame_log() {
    // A second call finds the name cleared by the reset below and writes nothing.
    if (g_frame_log.file_name.empty()) return;
    create_parent_folders(g_frame_log.file_name);
    std::ofstream out(g_frame_log.file_name, std::ios::trunc);
    frame_log_write(out, g_frame_log.samples);
    // The reset comes after the write; from then on log_frame finds no samples.
    g_frame_log = frame_log_state{};
}
