// Faults a user can cause, end to end: a folder or a pipe where the show's file should be, a
// capture whose disk is read-only or fills up, an encoder that is killed, a signal in the middle
// of a capture or a show, and soundtracks with data after their last frame or cut short.
//
// The disk faults need a small file system of their own: each such run happens in a mount
// namespace of its own (unshare), where a tmpfs of a few MB is mounted over a folder, and what the
// capture left there is copied out before the namespace goes. Where the machine allows no such
// namespace those tests are skipped with the reason.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "png_io.h"
#include "show_process.h"

namespace fs = std::filesystem;

namespace {

using e2e::show_process;

const std::string run_dir = TALVERA_RUN_DIR;
const std::string program = TALVERA_BINARY;
const std::string soundtrack = "music/Ferlam and Nostrup - Calvenrode.mp3";
constexpr double start_timeout = 120;  // loading the show on a software renderer

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A number ffprobe says about the first stream of a kind ("v" or "a") of a file, or -1.
double probe(const std::string& file, const char* stream, const char* entry, bool count_frames = false) {
    std::vector<std::string> args = {"ffprobe", "-v", "error", "-select_streams", std::string(stream) + ":0"};
    if (count_frames) args.push_back("-count_frames");
    args.insert(args.end(), {"-show_entries", std::string("stream=") + entry, "-of", "csv=p=0", file});
    const child_result r = run_child("/", args);
    if (r.exit_code != 0 || r.output.empty()) return -1;
    return std::atof(r.output.c_str());
}

bool have_ffmpeg() { return run_child("/", {"ffprobe", "-version"}).exit_code == 0; }

// Waits until the program has drawn and handed on a frame (its progress line), so that what
// follows happens in the middle of the capture.
bool wait_for_progress(show_process& show, double timeout_seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    while (std::chrono::steady_clock::now() < end && show.running()) {
        if (show.error_output().find("\rframe ") != std::string::npos) return true;
        e2e::sleep_seconds(0.1);
    }
    return false;
}

// The process id of a child of `parent` running `name`, from /proc, or 0.
pid_t child_named(pid_t parent, const std::string& name) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        // Only the numbered folders are processes ("/proc/net/stat" is a folder, not a status).
        const std::string entry = it->path().filename().string();
        if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = file_bytes((it->path() / "stat").string());
        // "pid (comm) state ppid ...": the name may hold spaces, the last ')' ends it.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid == parent && stat.substr(open + 1, close - open - 1) == name) return pid_t(std::atoi(stat.c_str()));
    }
    return 0;
}

// The program run with a tmpfs mounted over `folder` with the mount `options` ("size=1m", with ",ro"
// read-only) in a mount namespace of its own; afterwards everything left in the folder is copied
// to `out`.
// exit_code 97 means the namespace or the mount was refused.
child_result capture_on_tmpfs(const std::string& folder, const std::string& options, const std::string& out,
                              const std::vector<std::string>& args) {
    std::vector<std::string> command = {
        "unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
        "mount -t tmpfs -o \"$1\" tmpfs \"$2\" || exit 97; dir=$2; out=$3; shift 3; \"$@\"; rc=$?; "
        "cp -a \"$dir/.\" \"$out/\"; exit $rc",
        "sh", options, folder, out, program};
    command.insert(command.end(), args.begin(), args.end());
    return run_child(run_dir, command);
}

// A folder where a mesh should be: the mesh is left out with a line naming it, and the show
// plays on to the end of a short capture.
TEST(user_faults, a_folder_for_a_mesh_is_named_and_the_show_plays_on) {
    const std::string copy = run_dir_copy("mesh_folder", {"meshes/motorcycle.obj"});
    fs::create_directory(copy + "/meshes/motorcycle.obj");
    const std::string frames = copy + "/frames";
    const child_result r = run_child(copy, {program, "--capture", frames, "--size", "64x36", "--to", "0.1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("meshes/motorcycle.obj: is a folder, not a file; the mesh is left out\n"),
              std::string::npos) << r.output;
    EXPECT_FALSE(fs::is_empty(frames));
    fs::remove_all(copy);
}

// A named pipe where a texture should be: nothing writes to it, and the reader does not wait for
// anything to; the texture's message, then exit code 1, within seconds.
TEST(user_faults, a_pipe_for_a_texture_ends_with_its_message_and_1_without_waiting) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    const std::string copy = run_dir_copy("texture_pipe", {"textures/cloudt2.jpg"});
    ASSERT_EQ(::mkfifo((copy + "/textures/cloudt2.jpg").c_str(), 0644), 0);
    const auto started = std::chrono::steady_clock::now();
    show_process show(copy, {"--capture", copy + "/frames", "--size", "64x36", "--to", "0.1"});
    EXPECT_EQ(show.wait(start_timeout), 1) << show.how_ended() << "\n" << show.error_output();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 60) << "the start-up waited on the pipe";
    EXPECT_NE(show.error_output().find("textures/cloudt2.jpg: is a named pipe, not a file\nJpg: textures/cloudt2.jpg"),
              std::string::npos) << show.error_output();
    EXPECT_TRUE(fs::is_empty(copy + "/frames"));
    fs::remove_all(copy);
}

// A capture folder that exists but takes no file: said before anything is drawn, exit code 1.
TEST(capture_faults, a_read_only_folder_is_refused_before_the_first_frame) {
    const std::string folder = make_temp_folder("read_only");
    const std::string out = make_temp_folder("read_only_out");
    const child_result png = capture_on_tmpfs(folder, "size=1m,ro", out,
                                              {"--capture", folder, "--size", "64x36", "--to", "1"});
    if (png.exit_code == 97) GTEST_SKIP() << "no mount namespace here: " << png.output;
    EXPECT_EQ(png.exit_code, 1) << png.output;
    EXPECT_NE(png.output.find("talvera: cannot write into " + folder + " for the capture " + folder +
                              ": Read-only file system\n"),
              std::string::npos) << png.output;
    // Refused before the window opened: no effect was loaded.
    EXPECT_EQ(png.output.find("cgeffects/"), std::string::npos) << png.output;
    const child_result video = capture_on_tmpfs(folder, "size=1m,ro", out,
                                                {"--capture", folder + "/v.mp4", "--size", "64x36", "--to", "1"});
    EXPECT_EQ(video.exit_code, 1) << video.output;
    EXPECT_NE(video.output.find("talvera: cannot write into " + folder + " for the capture " + folder + "/v.mp4"),
              std::string::npos) << video.output;
    EXPECT_TRUE(fs::is_empty(out));
    fs::remove_all(folder);
    fs::remove_all(out);
}

// A disk that fills up: the frame that did not fit is named, exit code 1, and every frame left
// under its name is a whole picture; no partial file is left behind.
TEST(capture_faults, a_full_disk_names_the_frame_and_leaves_only_whole_frames) {
    const std::string folder = make_temp_folder("full_disk");
    const std::string out = make_temp_folder("full_disk_out");
    // A frame of the show at 320x180 is about 100 KB: a few fit into 1 MB.
    const child_result r = capture_on_tmpfs(folder, "size=1m", out,
                                            {"--capture", folder, "--size", "320x180", "--fps", "10",
                                             "--from", "20", "--to", "40"});
    if (r.exit_code == 97) GTEST_SKIP() << "no mount namespace here: " << r.output;
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const size_t said = r.output.find("talvera: cannot write frame ");
    ASSERT_NE(said, std::string::npos) << r.output;
    const std::string line = r.output.substr(said, r.output.find('\n', said) - said);
    EXPECT_NE(line.find(" to " + folder + "/000"), std::string::npos) << line;
    EXPECT_NE(line.find(".png: No space left on device"), std::string::npos) << line;

    int whole = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
        png_io::image picture;
        EXPECT_TRUE(png_io::read(entry.path().string(), picture)) << name << " is not a whole picture";
        EXPECT_EQ(picture.width, 320) << name;
        ++whole;
    }
    EXPECT_GT(whole, 2);
    EXPECT_NE(r.output.find("talvera: " + std::to_string(whole) + " frames written to " + folder), std::string::npos)
        << r.output;
    fs::remove_all(folder);
    fs::remove_all(out);
}

// ffmpeg killed in the middle of a video: the capture says so, with how ffmpeg ended, and ends
// with 1 instead of waiting for it.
TEST(capture_faults, a_killed_encoder_is_named_and_the_capture_ends_with_1) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    const std::string folder = make_temp_folder("killed_encoder");
    show_process show(folder, {"--capture", folder + "/v.mp4", "--size", "96x54", "--fps", "30", "--from", "20",
                               "--to", "200"});
    ASSERT_TRUE(wait_for_progress(show, start_timeout)) << show.error_output();
    const pid_t ffmpeg = child_named(show.pid(), "ffmpeg");
    ASSERT_NE(ffmpeg, 0) << "no ffmpeg under the capture";
    ASSERT_EQ(::kill(ffmpeg, SIGKILL), 0);
    EXPECT_EQ(show.wait(60), 1) << show.how_ended() << "\n" << show.error_output();
    EXPECT_NE(show.error_output().find("could not be handed to ffmpeg for " + folder +
                                       "/v.mp4: ffmpeg was killed by signal 9"),
              std::string::npos) << show.error_output();
    fs::remove_all(folder);
}

// SIGTERM in the middle of a video capture: the frames so far are in a file that plays, its
// sound ends with its last frame, and the exit code is 143.
TEST(capture_faults, sigterm_ends_the_video_at_its_last_frame_with_143) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg not installed";
    const std::string folder = make_temp_folder("sigterm_capture");
    const std::string video = folder + "/stopped.mp4";
    show_process show(folder, {"--capture", video, "--size", "96x54", "--fps", "30", "--from", "20", "--to", "200"});
    ASSERT_TRUE(wait_for_progress(show, start_timeout)) << show.error_output();
    e2e::sleep_seconds(1);
    ASSERT_EQ(::kill(show.pid(), SIGTERM), 0);
    EXPECT_EQ(show.wait(60), 143) << show.how_ended() << "\n" << show.error_output();
    const std::string err = show.error_output();
    const size_t said = err.find(" frames written to " + video);
    ASSERT_NE(said, std::string::npos) << err;
    const int written = std::atoi(err.c_str() + err.rfind("talvera: ", said) + 9);
    ASSERT_GT(written, 0) << err;
    EXPECT_EQ(probe(video, "v", "nb_read_frames", true), written);
    const double picture = probe(video, "v", "duration"), sound = probe(video, "a", "duration");
    EXPECT_NEAR(picture, written / 30.0, 0.01);
    // AAC comes in frames of 1024 samples (23 ms at 44.1 kHz).
    EXPECT_NEAR(sound, picture, 0.05) << "the sound does not end with the pictures";
    fs::remove_all(folder);
}

// SIGTERM during the show: it leaves as escape does, without the fade, with 143.
TEST(user_faults, sigterm_during_the_show_ends_it_with_143) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    e2e::run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    show_process show(dir.path(), {"--no-launcher", "--size", "160x90"});
    ASSERT_NE(show.find_window(start_timeout), 0ul) << show.error_output();
    ASSERT_EQ(::kill(show.pid(), SIGTERM), 0);
    EXPECT_EQ(show.wait(start_timeout), 143) << show.how_ended() << "\n" << show.error_output();
}

// A soundtrack with data after its last frame (a tag writer's, a download's) plays: the data is
// left out with a line, and the show runs until it is closed.
TEST(user_faults, a_soundtrack_with_junk_after_its_last_frame_plays) {
    if (!e2e::have_display()) GTEST_SKIP() << "no X display";
    e2e::run_directory dir(20.0);
    ASSERT_TRUE(dir.ok());
    {
        std::ofstream out(dir.path() / soundtrack, std::ios::binary | std::ios::app);
        for (int i = 0; i < 1024; ++i) out.put(char((i * 2654435761u) >> 13));
    }
    show_process show(dir.path(), {"--no-launcher", "--size", "160x90"});
    const unsigned long window = show.find_window(start_timeout);
    ASSERT_NE(window, 0ul) << show.error_output();
    e2e::sleep_seconds(1);
    EXPECT_TRUE(show.running()) << show.error_output();
    ASSERT_TRUE(e2e::send_close_request(window));
    EXPECT_EQ(show.wait(start_timeout), 0) << show.error_output();
    EXPECT_NE(show.error_output().find("Calvenrode.mp3: 1024 bytes after the last MP3 frame are not audio and are "
                                       "left out\n"),
              std::string::npos) << show.error_output();
}

// A video's soundtrack cut short: the capture says so as a real-time run would, before any frame.
TEST(capture_faults, a_damaged_soundtrack_fails_a_video_capture_with_1) {
    const std::string copy = run_dir_copy("cut_soundtrack", {soundtrack});
    const std::string bytes = file_bytes(run_dir + "/" + soundtrack);
    std::ofstream(copy + "/" + soundtrack, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    const child_result r = run_child(copy, {program, "--capture", copy + "/v.mp4", "--size", "64x36", "--to", "1"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("music//Ferlam and Nostrup - Calvenrode.mp3: cut short: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the video " + copy + "/v.mp4 needs its soundtrack; --mute makes it without sound"),
              std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(copy + "/v.mp4"));
    fs::remove_all(copy);
}

}  // namespace
