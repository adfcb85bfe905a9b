// Synthesizes the soundtrack and the game's sounds into the folder "music" of the given run
// directory, and lists them in its manifest, "manifest/musicgen.txt" (base/run_manifest.h):
//   "Ferlam and Nostrup - Calvenrode.mp3"  the show's soundtrack (405 s)
//   "Ferlam - Morvane.mp3"                 the game's music (90 s, loops without a seam)
//   "1.mp3" .. "4.mp3"                     the game's effects
// Deterministic: the same program writes the same bytes. Uses two threads. Exits non-zero with
// a message naming the file when something cannot be written.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tools/musicgen/dsp.h"
#include "tools/musicgen/mp3_file.h"
#include "tools/musicgen/render.h"
#include "tools/generated_files.h"

namespace {

constexpr int bit_rate = 192;
// The encoder takes about 0.3 LU away, so the PCM aims a little higher than -14 LUFS.
constexpr double target_lufs = -13.7;
constexpr float ceiling_db = -2.2f;  // leaves room for the encoder's overshoot (about 0.5 dB)

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void report(const std::string& name, const std::vector<float>& pcm, const master_report& r) {
    std::printf("musicgen: %-38s %7.2f s  %6.1f LUFS  peak %5.1f dBFS\n", name.c_str(),
                pcm.size() / 2.0 / sample_rate, r.loudness, 20.0 * std::log10(r.peak + 1e-12));
}

bool write(const std::string& dir, const std::string& name, const std::vector<float>& pcm) {
    std::string error;
    if (mp3_file_write(dir + "/" + name, pcm, bit_rate, error)) return true;
    std::fprintf(stderr, "musicgen: %s\n", error.c_str());
    return false;
}

// The game's music is rendered as two passes, starting `lead_in` seconds before the second,
// and the second pass is kept: its start then carries the echoes and reverb of the first pass's
// end, which is its own end, so the loop point cannot be heard.
bool game_files(const std::string& dir) {
    const double loop = score_game_loop_length(), lead_in = 8.0;
    std::vector<float> pcm = score_mix(score_game_loop(2), loop - lead_in, loop + lead_in, 1);
    const size_t skip = size_t(std::llround(lead_in * sample_rate));
    const size_t frames = size_t(std::llround(loop * sample_rate));
    const master_report r = master_loudness(pcm, target_lufs, ceiling_db, skip, skip + frames);
    std::vector<float> middle(pcm.begin() + std::ptrdiff_t(2 * skip),
                              pcm.begin() + std::ptrdiff_t(2 * (skip + frames)));
    report("Ferlam - Morvane.mp3", middle, r);
    if (!write(dir, "Ferlam - Morvane.mp3", middle)) return false;
    for (int n = 1; n <= 4; ++n) {
        std::vector<float> fx = score_mix(score_game_effect(n), 0.0, score_game_effect_length(n), 1);
        const master_report fr = master_peak(fx, -3.0f);
        const std::string name = std::to_string(n) + ".mp3";
        report(name, fx, fr);
        if (!write(dir, name, fx)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen RUN_DIR\n");
        return 2;
    }
    const std::string run_dir = argv[1];
    const std::string dir = run_dir + "/music";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) {
        std::fprintf(stderr, "musicgen: %s: cannot make the folder\n", dir.c_str());
        return 1;
    }
    std::remove((run_dir + "/" + manifest_folder + "/musicgen.txt").c_str());
    const auto t0 = std::chrono::steady_clock::now();
    score show;
    try {
        show = score_show();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "musicgen: the soundtrack's score is invalid: %s\n", e.what());
        return 1;
    }
    std::vector<float> pcm = score_mix(show, 0.0, score_show_length(), 2);
    std::printf("musicgen: soundtrack synthesized in %.1f s\n", seconds_since(t0));

    // Mastering and encoding the soundtrack take one core; the game's files are made on the other.
    bool game_ok = false;
    std::thread game([&] {
        try {
            game_ok = game_files(dir);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "musicgen: the game's score is invalid: %s\n", e.what());
        }
    });
    const master_report r = master_loudness(pcm, target_lufs, ceiling_db);
    report("Ferlam and Nostrup - Calvenrode.mp3", pcm, r);
    const bool show_ok = write(dir, "Ferlam and Nostrup - Calvenrode.mp3", pcm);
    game.join();
    if (!show_ok || !game_ok) return 1;
    std::string error;
    if (!generated_files_manifest(run_dir, "musicgen", error)) {
        std::fprintf(stderr, "musicgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("musicgen: done in %.1f s\n", seconds_since(t0));
    return 0;
}
