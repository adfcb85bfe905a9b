/*
 * Runs the built program as a child process and checks its capture mode, asset check and launcher
 * through the exit code, the printed output and the files it writes. capture builds the argument
 * list. Frames are PNG files in the output folder named by a six-digit frame number; they are read
 * back with png_io and compared by size, channels and bytes. Tests that need ffmpeg first probe
 * for ffprobe and skip without it. Asset tests run on a run-directory copy built from symlinks,
 * and remove a link before writing a damaged file so the real asset is never overwritten.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "child_process.h"
#include "png_io.h"

namespace fs = std::filesystem;

namespace {

const std::string run_dir = TALVERA_RUN_DIR;
const std::string program = TALVERA_BINARY;

// std::to_string prints a double with six decimals, so --from 40 arrives as "40.000000" and --to
// 40.05 as "40.050000".
child_result capture(const std::string& out, const std::string& size, int fps, double from, double to) {
    return run_child(run_dir, {program, "--capture", out, "--size", size, "--fps", std::to_string(fps),
                               "--from", std::to_string(from), "--to", std::to_string(to)});
}

// %06ld zero-pads, so frame 400 becomes "/000400.png"; 32 bytes hold the slash, any long with its
// sign, and ".png".
std::string frame_file(const std::string& folder, long frame) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06ld.png", frame);
    return folder + name;
}

// The result of png_io::read is not kept; callers catch a missing or undecodable frame through
// picture.empty().
png_io::image read_frame(const std::string& file) {
    png_io::image picture;
    png_io::read(file, picture);
    return picture;
}

// Averages every byte over all channels; the guard returns 0 for an empty picture instead of
// dividing by a zero size.
double mean_brightness(const png_io::image& picture) {
    double sum = 0;
    for (unsigned char v : picture.pixels) sum += v;
    return picture.empty() ? 0 : sum / double(picture.pixels.size());
}

// Width, height and channel count are compared as well as the bytes, so two pictures of different
// shapes whose byte vectors happen to match are still different.
bool same_pixels(const png_io::image& a, const png_io::image& b) {
    return a.width == b.width && a.height == b.height && a.channels == b.channels && a.pixels == b.pixels;
}

// Reads the whole file in binary mode; a missing file yields an empty string.
std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// One frame inside each scene of the chain, all from one capture at one frame per second: each
// has a picture, and no two scenes show the same one.
TEST(capture, every_scene_draws_a_picture_of_its_own) {
    const std::string out = make_temp_folder("scenes");
    // At one frame per second from 0 the frame number equals the second, so frame_file(out, 120)
    // is the picture at 120 s.
    const child_result r = capture(out, "160x90", 1, 0, 401);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const struct {
        const char* scene;
        long second;
    } inside[] = {{"video", 20}, {"motor", 60}, {"truck", 120}, {"rail", 200},
                  {"boat", 270}, {"city", 330}, {"end", 380}};
    std::vector<png_io::image> frames;
    for (const auto& s : inside) {
        const png_io::image picture = read_frame(frame_file(out, s.second));
        ASSERT_FALSE(picture.empty()) << s.scene << " frame missing";
        EXPECT_EQ(picture.width, 160);
        EXPECT_EQ(picture.height, 90);
        // A mean above 2 out of 255 rejects a frame that is black or nearly black.
        EXPECT_GT(mean_brightness(picture), 2.0) << s.scene << " is black";
        frames.push_back(picture);
    }
    // Compares every pair once: with seven scenes that is 21 pairs.
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(same_pixels(frames[i], frames[j]))
                << inside[i].scene << " and " << inside[j].scene << " look the same";
    fs::remove_all(out);
}

// Seeking runs the skipped frames' time keeping exactly: the frame at 40 s (past the first
// hand-over) is the same whether the capture starts at 0 or at 40.
TEST(capture, a_capture_from_t_matches_the_same_frame_of_a_capture_from_0) {
    const std::string whole = make_temp_folder("whole");
    const std::string seeked = make_temp_folder("seeked");
    // At 10 fps, 40 s is frame 400; --to 40.05 lies just past it, so frame 400 is written and
    // frame 401 is not.
    const child_result a = capture(whole, "96x54", 10, 0, 40.05);
    ASSERT_EQ(a.exit_code, 0) << a.output;
    const child_result b = capture(seeked, "96x54", 10, 40, 40.05);
    ASSERT_EQ(b.exit_code, 0) << b.output;
    // Frame numbers stay absolute after a seek, so both runs name the compared frame 000400.png,
    // and the seeked run must not write 000399.png.
    EXPECT_FALSE(fs::exists(frame_file(seeked, 399))) << "frames before --from were written";
    const png_io::image from_zero = read_frame(frame_file(whole, 400));
    const png_io::image from_t = read_frame(frame_file(seeked, 400));
    ASSERT_FALSE(from_zero.empty());
    ASSERT_FALSE(from_t.empty());
    EXPECT_TRUE(same_pixels(from_zero, from_t));
    fs::remove_all(whole);
    fs::remove_all(seeked);
}

// Each row is a missing or invalid option value, refused with exit code 2 and a message naming
// that option.
TEST(capture, bad_requests_are_refused_with_a_message) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"--capture"}, "--capture needs"},
        {{"--capture", "/tmp/x", "--fps", "0"}, "--fps needs"},
        {{"--capture", "/tmp/x", "--from", "-3"}, "--from needs"},
        {{"--start", "soon"}, "--start needs"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args = {program};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const child_result r = run_child(run_dir, args);
        EXPECT_EQ(r.exit_code, 2) << r.output;
        EXPECT_NE(r.output.find(row.says), std::string::npos) << r.output;
    }
    // A capture folder that cannot be made is named in the error.
    const child_result r = capture("/proc/talvera_cannot_be_here", "64x36", 60, 0, 0.02);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("/proc/talvera_cannot_be_here"), std::string::npos) << r.output;
}

TEST(capture, video_has_the_right_frames_and_sound_length) {
    // Runs ffprobe from / only to learn whether it is installed.
    if (run_child("/", {"ffprobe", "-version"}).exit_code != 0) GTEST_SKIP() << "ffmpeg not installed";
    const std::string folder = make_temp_folder("video");
    // The space in the file name checks that the path reaches the encoder in one piece.
    const std::string out = folder + "/two seconds.mp4";
    // From 10 to 12 s at 30 fps gives 2 × 30 = 60 frames, and the sound should last 2 s.
    const child_result r = capture(out, "96x54", 30, 10, 12);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Counts the decoded frames of the first video stream; csv=p=0 prints only the number.
    const child_result frames = run_child("/", {"ffprobe", "-v", "error", "-select_streams", "v:0",
                                                "-count_frames", "-show_entries", "stream=nb_read_frames",
                                                "-of", "csv=p=0", out});
    EXPECT_EQ(std::stoi(frames.output), 60);
    const child_result audio = run_child("/", {"ffprobe", "-v", "error", "-select_streams", "a:0",
                                               "-show_entries", "stream=duration", "-of", "csv=p=0", out});
    ASSERT_FALSE(audio.output.empty()) << "no audio stream";
    EXPECT_NEAR(std::stod(audio.output), 2.0, 0.1);
    fs::remove_all(folder);
}

// A video that runs to the end of the show: the capture stops at the last frame at or before
// 401 s, and returns only once ffmpeg has written a whole file.
TEST(capture, a_video_to_the_end_of_the_show_is_finished_before_the_program_returns) {
    if (run_child("/", {"ffprobe", "-version"}).exit_code != 0) GTEST_SKIP() << "ffmpeg not installed";
    const std::string folder = make_temp_folder("video_end");
    const std::string out = folder + "/end.mp4";
    // With no --to the capture runs to the end of the show: 399 to 401 s at 30 fps is 60 intervals
    // plus the first frame, 61 frames.
    const child_result r = run_child(run_dir, {program, "--capture", out, "--size", "96x54", "--fps",
                                               "30", "--from", "399"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("61 frames written"), std::string::npos) << r.output;
    const child_result frames = run_child("/", {"ffprobe", "-v", "error", "-select_streams", "v:0",
                                                "-count_frames", "-show_entries", "stream=nb_read_frames",
                                                "-of", "csv=p=0", out});
    EXPECT_EQ(frames.exit_code, 0) << frames.output;
    // atoi turns empty or unreadable output into 0 and fails the expectation; std::stoi would
    // throw instead.
    EXPECT_EQ(std::atoi(frames.output.c_str()), 61) << frames.output;
    fs::remove_all(folder);
}

// ffmpeg that cannot write its output fails the capture.
TEST(capture, a_failed_encode_is_a_failed_capture) {
    if (run_child("/", {"ffprobe", "-version"}).exit_code != 0) GTEST_SKIP() << "ffmpeg not installed";
    // The folder does not exist, so the encoder cannot create the file. The capture must then fail
    // and name the path.
    const child_result r = capture("/nonexistent_talvera_folder/out.mp4", "64x36", 30, 0, 0.5);
    EXPECT_NE(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("/nonexistent_talvera_folder/out.mp4"), std::string::npos) << r.output;
}

// A texture the show needs is missing: its loader's message, then exit code 1 without a frame.
TEST(capture, a_missing_texture_ends_the_program_with_1_after_its_message) {
    // Every subfolder except textures is linked whole. Only textures is rebuilt as a real folder
    // holding links to every file except bg08.jpg.
    const std::string copy = make_temp_folder("no_texture");
    for (const auto& entry : fs::directory_iterator(run_dir))
        if (entry.is_directory() && entry.path().filename() != "textures")
            fs::create_directory_symlink(entry.path(), copy + "/" + entry.path().filename().string());
    fs::create_directory(copy + "/textures");
    for (const auto& entry : fs::directory_iterator(run_dir + "/textures"))
        if (entry.path().filename() != "bg08.jpg")
            fs::create_symlink(entry.path(), copy + "/textures/" + entry.path().filename().string());
    const std::string frames = copy + "/frames";
    const child_result r = run_child(copy, {program, "--capture", frames, "--size", "64x36", "--to", "0.1"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("Jpg: textures/bg08.jpg"), std::string::npos) << r.output;
    // fs::is_empty throws on a missing path, so the program must have created the frames folder
    // before it stopped.
    EXPECT_TRUE(fs::is_empty(frames)) << "frames were written after a failed start-up";
    fs::remove_all(copy);
}

// --check-assets on a copy of the run directory: links to the real files, with one removed and
// one replaced by garbage.
TEST(check_assets, names_the_missing_and_the_corrupt_file_and_fails) {
    // The meshes link is swapped for a real folder of per-file links, so single meshes can be
    // removed or replaced.
    const std::string copy = make_temp_folder("assets");
    for (const auto& entry : fs::directory_iterator(run_dir))
        if (entry.is_directory()) fs::create_directory_symlink(entry.path(), copy + "/" + entry.path().filename().string());
    fs::remove(copy + "/meshes");
    fs::create_directory(copy + "/meshes");
    for (const auto& entry : fs::directory_iterator(run_dir + "/meshes"))
        fs::create_symlink(entry.path(), copy + "/meshes/" + entry.path().filename().string());

    const child_result good = run_child(copy, {program, "--check-assets"});
    EXPECT_EQ(good.exit_code, 0) << good.output;

    // fs::remove deletes the link, not its target. Removing before writing matters, because
    // opening the link itself would write into the real file.
    fs::remove(copy + "/meshes/room.obj");
    fs::remove(copy + "/meshes/try1.sav");
    std::ofstream(copy + "/meshes/try1.sav") << "short";
    fs::remove(copy + "/meshes/box.3ds");
    std::ofstream(copy + "/meshes/box.3ds") << "this is not a model";
    const child_result bad = run_child(copy, {program, "--check-assets"});
    EXPECT_NE(bad.exit_code, 0);
    // Names are searched only after the summary heading, so one that appears only in an earlier
    // log line does not count.
    const size_t listed = bad.output.find("missing, unreadable or changed");
    ASSERT_NE(listed, std::string::npos) << bad.output;
    const std::string summary = bad.output.substr(listed);
    EXPECT_NE(summary.find("meshes/room.obj: missing"), std::string::npos) << bad.output;
    EXPECT_NE(summary.find("meshes/try1.sav"), std::string::npos) << bad.output;
    EXPECT_NE(summary.find("meshes/box.3ds"), std::string::npos) << bad.output;
    fs::remove_all(copy);
}

// A mesh cut between two whole face lines still reads as a mesh: decoding alone passes it, and
// the manifest names it.
TEST(check_assets, a_mesh_cut_between_face_lines_is_named_through_the_manifest) {
    const std::string copy = run_dir_copy("cut_mesh", {"meshes/room.obj"});
    const std::string text = file_bytes(run_dir + "/meshes/room.obj");
    // The line break before the last face line, and the one before that.
    const size_t last_face = text.rfind("\nf ");
    const size_t cut = text.rfind("\nf ", last_face - 1);
    ASSERT_NE(cut, std::string::npos);
    std::ofstream(copy + "/meshes/room.obj", std::ios::binary) << text.substr(0, cut + 1);

    const child_result r = run_child(copy, {program, "--check-assets"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    const size_t listed = r.output.find("missing, unreadable or changed");
    ASSERT_NE(listed, std::string::npos) << r.output;
    const std::string summary = r.output.substr(listed);
    EXPECT_NE(summary.find("meshes/room.obj: "), std::string::npos) << r.output;
    EXPECT_NE(summary.find("faces; not the generated file: "), std::string::npos) << r.output;
    // The count line must read 1, so no other file in the copy fails.
    EXPECT_NE(r.output.find("\n1 missing, unreadable or changed"), std::string::npos) << "only the cut mesh fails";

    // Without the manifest the cut file still decodes as a mesh, so the check passes and says how
    // it was done.
    fs::remove(copy + "/manifest");
    const child_result decoded = run_child(copy, {program, "--check-assets"});
    EXPECT_EQ(decoded.exit_code, 0) << decoded.output;
    EXPECT_NE(decoded.output.find("checked by decoding alone"), std::string::npos) << decoded.output;
    fs::remove_all(copy);
}

// Damage the show can live with: each file is named with what was wrong, and the show goes on
// (a capture writes its frames and ends with 0). A cut texture, which it cannot live with, is
// named the same way before its message box, and ends the program with 1.
TEST(capture, damaged_assets_are_named_and_the_show_goes_on_where_it_can) {
    const std::vector<std::string> damaged = {"test_video2/0001.png", "meshes/motorcycle.obj",
                                              "meshes/try1.sav", "textures/bouno1.png", "textures/bg08.jpg"};
    const std::string copy = run_dir_copy("damaged", damaged);
    // A size of 0 keeps the first half of the file; any other size keeps that many bytes.
    auto cut = [&](const std::string& file, size_t size) {
        const std::string bytes = file_bytes(run_dir + "/" + file);
        std::ofstream(copy + "/" + file, std::ios::binary) << bytes.substr(0, size ? size : bytes.size() / 2);
    };
    cut("test_video2/0001.png", 100);
    cut("meshes/motorcycle.obj", 0);
    cut("meshes/try1.sav", 10);
    // bg08.jpg is linked back intact for the first run. bouno1.png is never written, so it stays
    // missing.
    fs::create_symlink(run_dir + "/textures/bg08.jpg", copy + "/textures/bg08.jpg");
    // textures/bouno1.png stays missing.
    const std::string frames = copy + "/frames";
    const child_result r = run_child(copy, {program, "--capture", frames, "--size", "64x36", "--to", "0.1"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_FALSE(fs::is_empty(frames));
    const char* const lines[] = {
        "test_video2//0001.png: not a decodable PNG: ", "; its video frame stays empty\n",
        "meshes/motorcycle.obj: truncated: the file ends at line ",
        "meshes/try1.sav: 10 bytes: fewer than two 28-byte records (0 whole), so the camera does not tremble\n",
        "textures/bouno1.png: cannot be opened: No such file or directory; the terrain is left out\n",
    };
    for (const char* line : lines) EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;

    // The link is removed before the half copy is written, so the real texture is not cut; the old
    // frames go, so the second run starts clean.
    fs::remove(copy + "/textures/bg08.jpg");
    cut("textures/bg08.jpg", 0);
    fs::remove_all(frames);
    const child_result fatal = run_child(copy, {program, "--capture", frames, "--size", "64x36", "--to", "0.1"});
    EXPECT_EQ(fatal.exit_code, 1) << fatal.output;
    // The decoder's message must come first, directly followed by the loader's "Jpg !" line.
    EXPECT_NE(fatal.output.find("textures/bg08.jpg: not a decodable JPEG: Premature end of JPEG file\nJpg !: textures/bg08.jpg"),
              std::string::npos) << fatal.output;
    fs::remove_all(copy);
}

// Without a display the launcher cannot be shown: the program says so and ends, it does not crash.
TEST(launcher, no_display_ends_with_a_message_and_code_1) {
    // env -u unsets both display variables and TALVERA_UNATTENDED, and no options are passed, so
    // the program takes its launcher path.
    const child_result r = run_child(run_dir, {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                               "-u", "TALVERA_UNATTENDED", program});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("cannot open a display"), std::string::npos) << r.output;
}
