// scripts/render-show: a stretch of the show cut into segments, drawn by several workers through
// GNU parallel and joined, gives the frames one capture gives; a video gets its sound; a hosts
// file with this machine and a machine reached "over ssh" works; a killed worker's segment, and
// only it, is drawn again by the next run.
//
// The remote machine is this one behind a stand-in for ssh (PARALLEL_SSH): the job runs in a
// home folder of its own without $DISPLAY, as over ssh, and its files come back through rsync.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "png_io.h"

namespace fs = std::filesystem;

namespace {

const std::string render_show = std::string(TALVERA_SOURCE_DIR) + "/scripts/render-show";

std::string read_text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool tools_present() {
    return run_child("/", {"parallel", "--version"}).exit_code == 0 &&
           run_child("/", {"ffprobe", "-version"}).exit_code == 0;
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The render-show command for OUT with the capture options given.
std::vector<std::string> render_command(const std::string& out, const std::vector<std::string>& options) {
    return with({render_show, out, "--program", TALVERA_BINARY}, options);
}

// Frame numbers of the PNG files in a folder.
std::set<long> frame_numbers(const std::string& folder) {
    std::set<long> numbers;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") numbers.insert(std::stol(entry.path().stem().string()));
    return numbers;
}

// Every frame of the reference is in the folder with the same pixels, and nothing else is.
void expect_same_frames(const std::string& reference, const std::string& folder) {
    const std::set<long> expected = frame_numbers(reference);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(frame_numbers(folder), expected);
    int different = 0;
    for (long k : expected) {
        char name[32];
        std::snprintf(name, sizeof name, "/%06ld.png", k);
        png_io::image a, b;
        ASSERT_TRUE(png_io::read(reference + name, a)) << reference + name;
        if (!png_io::read(folder + name, b) || a.width != b.width || a.height != b.height ||
            a.channels != b.channels || a.pixels != b.pixels)
            ++different;
    }
    EXPECT_EQ(different, 0) << "frames that differ from one capture's";
}

// ffmpeg's framemd5 of a file's video: one line per frame with its time stamps and checksum.
std::string video_framemd5(const std::string& file) {
    const child_result r = run_child("/", {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", file, "-map",
                                           "0:v", "-f", "framemd5", "-"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::string lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines += line + "\n";
    return lines;
}

// The job log's entries: one "segment host exit signal" line each.
std::vector<std::string> joblog_entries(const std::string& joblog) {
    std::vector<std::string> entries;
    std::istringstream in(read_text(joblog));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() >= 8) entries.push_back(f[0] + " " + f[1] + " " + f[6] + " " + f[7]);
    }
    return entries;
}

class render_show_test : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tools_present()) GTEST_SKIP() << "GNU parallel or ffmpeg not installed";
        folder_ = make_temp_folder("render");
    }
    void TearDown() override {
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    // One capture with the options, as PNG files: the frames a render must reproduce.
    std::string reference(const std::vector<std::string>& options) {
        const std::string frames = folder_ + "/reference";
        const child_result r = run_child(TALVERA_RUN_DIR, with({TALVERA_BINARY, "--capture", frames}, options));
        EXPECT_EQ(r.exit_code, 0) << r.output;
        return frames;
    }

    std::string folder_;
};

TEST_F(render_show_test, three_workers_write_the_frames_of_one_capture) {
    const std::vector<std::string> stretch = {"--size", "320x180", "--fps", "10", "--from", "20", "--to", "30"};
    const std::string expected = reference(stretch);
    const std::string out = folder_ + "/frames";
    // 100 frames in segments of 34: the last one is shorter.
    const child_result r = run_child(folder_, render_command(out, with(stretch, {"--jobs", "3", "--segment", "3.4"})));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("3 segments"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("segments 3/3"), std::string::npos) << r.output;
    EXPECT_EQ(frame_numbers(out).size(), 100u);
    expect_same_frames(expected, out);
    EXPECT_EQ(joblog_entries(out + ".render/joblog").size(), 3u);
}

// A lossless .mkv at 30 fps, whose frame times fall between the container's milliseconds, joined
// from segments that do not start on a whole second: the frames and their time stamps are one
// lossless capture's.
TEST_F(render_show_test, a_lossless_mkv_from_three_workers_is_one_lossless_capture) {
    const std::vector<std::string> options = {"--size", "96x54", "--fps", "30", "--from", "20", "--to", "22"};
    const std::string single = folder_ + "/single.mkv";
    const child_result one = run_child(TALVERA_RUN_DIR, with({TALVERA_BINARY, "--capture", single, "--lossless"}, options));
    ASSERT_EQ(one.exit_code, 0) << one.output;
    const std::string out = folder_ + "/joined.mkv";
    const child_result r =
        run_child(folder_, render_command(out, with(options, {"--lossless", "--jobs", "3", "--segment", "0.7"})));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string expected = video_framemd5(single);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 60);
    EXPECT_EQ(video_framemd5(out), expected);
    const child_result codec = run_child("/", {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name",
                                               "-of", "csv=p=0", out});
    EXPECT_EQ(codec.output, "ffv1\nflac\n");
}

TEST_F(render_show_test, an_mp4_has_one_video_stream_of_every_frame_and_sound_as_long) {
    const std::string out = folder_ + "/show.mp4";
    const child_result r = run_child(
        folder_, render_command(out, {"--size", "96x54", "--fps", "25", "--from", "20", "--to", "23", "--jobs", "2",
                                      "--segment", "1.5"}));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const child_result streams = run_child("/", {"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                                 "stream=codec_type,nb_read_frames,duration", "-of", "csv=p=0", out});
    ASSERT_EQ(streams.exit_code, 0) << streams.output;
    // "video,3.000000,75" and "audio,3.000000,N", in either order, and nothing else.
    int videos = 0, audios = 0;
    double video_seconds = 0, audio_seconds = 0;
    std::istringstream in(streams.output);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string type, duration, frames;
        std::getline(fields, type, ',');
        std::getline(fields, duration, ',');
        std::getline(fields, frames, ',');
        if (type == "video") {
            ++videos;
            EXPECT_EQ(frames, "75") << streams.output;
            video_seconds = std::stod(duration);
        } else if (type == "audio") {
            ++audios;
            audio_seconds = std::stod(duration);
        }
    }
    EXPECT_EQ(videos, 1) << streams.output;
    EXPECT_EQ(audios, 1) << streams.output;
    EXPECT_NEAR(video_seconds, 3.0, 1.0 / 25) << streams.output;
    EXPECT_NEAR(audio_seconds, video_seconds, 1.0 / 25) << streams.output;
}

// ":" and a machine behind ssh in one hosts file: both draw segments, the remote one's come back
// and are removed there, and the frames are one capture's.
TEST_F(render_show_test, a_hosts_file_with_this_machine_and_a_remote_one_gives_the_frames_of_one_capture) {
    const std::string remote_home = folder_ + "/remote-home";
    const std::string fake_ssh = folder_ + "/ssh";
    // ssh [options] host [--] command: the command runs in the remote's home through the login
    // shell, with the login's environment only (no display, and a login shell that is not bash),
    // as a login over ssh would.
    std::ofstream(fake_ssh) << "#!/bin/bash\n"
                               "while [ $# -gt 0 ]; do case \"$1\" in\n"
                               "  --) shift; break ;; -[lpoiSFJ]) shift 2 ;; -*) shift ;; *) break ;; esac; done\n"
                               "shift; [ \"$1\" = -- ] && shift\n"
                               "mkdir -p '" + remote_home + "' && cd '" + remote_home + "' || exit 255\n"
                               "exec env -i HOME='" + remote_home + "' PATH=\"$PATH\" SHELL=/bin/sh /bin/sh -c \"$*\"\n";
    fs::permissions(fake_ssh, fs::perms::owner_all);
    const std::string hosts = folder_ + "/hosts";
    std::ofstream(hosts) << ":\nelsewhere\n";

    // Two segments: one for each machine.
    const std::vector<std::string> stretch = {"--size", "96x54", "--fps", "10", "--from", "20", "--to", "24"};
    const std::string out = folder_ + "/frames";
    const child_result r = run_child(
        folder_, with({"env", "PARALLEL_SSH=" + fake_ssh}, render_command(out, with(stretch, {"--hosts", hosts, "--segment", "2"}))));
    ASSERT_EQ(r.exit_code, 0) << r.output;
    expect_same_frames(reference(stretch), out);
    std::set<std::string> hosts_used;
    for (const std::string& entry : joblog_entries(out + ".render/joblog")) {
        hosts_used.insert(entry.substr(entry.find(' ') + 1, entry.find(' ', entry.find(' ') + 1) - entry.find(' ') - 1));
        EXPECT_NE(entry.find(" 0 0"), std::string::npos) << entry;
    }
    EXPECT_EQ(hosts_used, (std::set<std::string>{":", "elsewhere"}));
    // The remote's segment files were sent back and removed.
    size_t left_behind = 0;
    if (fs::exists(remote_home))
        for (const auto& entry : fs::recursive_directory_iterator(remote_home))
            if (entry.is_regular_file() && entry.path().string().find("talvera-segments") != std::string::npos) ++left_behind;
    EXPECT_EQ(left_behind, 0u);
}

// Runs a command in the background with its output in a file.
struct background_command {
    pid_t pid = -1;
    background_command(const std::string& folder, std::vector<std::string> args, const std::string& log) {
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0) _exit(126);
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    int wait() {
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid) pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~background_command() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The process whose command line holds the text, or -1.
pid_t process_with(const std::string& text) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string command = read_text(entry.path().string() + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.rfind(TALVERA_BINARY, 0) == 0 && command.find(text) != std::string::npos) return pid_t(std::stol(name));
    }
    return -1;
}

TEST_F(render_show_test, a_killed_worker_is_drawn_again_alone_by_the_next_run) {
    // Two segments of 90 small frames: seconds of drawing each, time enough to kill one midway.
    const std::vector<std::string> stretch = {"--size", "96x54", "--fps", "30", "--from", "20", "--to", "26"};
    const std::string out = folder_ + "/frames";
    const std::vector<std::string> command = render_command(out, with(stretch, {"--jobs", "2", "--segment", "3"}));
    const std::string segments = out + ".render/talvera-segments";

    // Once the first segment has drawn a few frames, its worker is killed.
    background_command first(folder_, command, folder_ + "/first.log");
    std::string victim;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (victim.empty() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!fs::exists(segments)) continue;
        for (const auto& entry : fs::directory_iterator(segments)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() != ".times" || name.find("-0001.") == std::string::npos) continue;
            const std::string text = read_text(entry.path().string());
            if (std::count(text.begin(), text.end(), '\n') < 4) continue;
            const pid_t worker = process_with(entry.path().stem().string() + ".mkv");
            if (worker > 0 && kill(worker, SIGKILL) == 0) victim = name;
        }
    }
    ASSERT_FALSE(victim.empty()) << "no worker of segment 1 was seen drawing";
    EXPECT_EQ(first.wait(), 1);
    const std::string first_output = read_text(folder_ + "/first.log");
    EXPECT_NE(first_output.find("segment 1 (frames 600 to 689, clock 20 to 23 s) did not finish: "
                                "killed by signal 9"),
              std::string::npos)
        << first_output;
    EXPECT_EQ(first_output.find("segment 2 ("), std::string::npos) << first_output;
    EXPECT_FALSE(fs::exists(out + "/000600.png"));
    const size_t entries_before = joblog_entries(out + ".render/joblog").size();
    EXPECT_EQ(entries_before, 2u);

    const child_result again = run_child(folder_, command);
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_NE(again.output.find("1 of 2 segments are drawn; drawing again: 1\n"), std::string::npos) << again.output;
    const std::vector<std::string> entries = joblog_entries(out + ".render/joblog");
    ASSERT_EQ(entries.size(), entries_before + 1);
    EXPECT_EQ(entries.back(), "1 : 0 0");
    expect_same_frames(reference(stretch), out);
}

TEST(render_show, bad_requests_are_refused_with_a_message) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {{"out.mp4", "--fps", "0"}, "--fps needs"},
        {{"out.mp4", "--size", "big"}, "--size needs"},
        {{"out.mp4", "--segment", "0"}, "--segment needs"},
        {{"out.mp4", "--lossless"}, "--lossless needs a .mkv"},
        {{"out.mp4", "--hosts", "/nonexistent/hosts"}, "/nonexistent/hosts"},
        {{"out.mp4", "--from", "30", "--to", "30"}, "no frames to draw"},
        {{"out.mp4", "--program", "/nonexistent/talvera"}, "/nonexistent/talvera"},
    };
    const std::string folder = make_temp_folder("render_bad");
    for (const auto& row : rows) {
        const child_result r = run_child(folder, with({render_show, "--program", TALVERA_BINARY}, row.args));
        EXPECT_NE(r.exit_code, 0) << r.output;
        EXPECT_NE(r.output.find(row.says), std::string::npos) << r.output;
    }
    fs::remove_all(folder);
}

}  // namespace
