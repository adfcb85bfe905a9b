#include "app/capture.h"

#include "platform/gl_api.h"
#include <png.h>
#include <zlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/frame_times.h"
#include "app/game_session.h"
#include "app/shell.h"
#include "base/process_end.h"
#include "base/show_config.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "scenes/scene_table.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/parts.h"
#include "sequence/show_seek.h"

extern char** environ;

namespace {

// One past the last frame whose clock does not pass the end of the show: the dispatcher ends the
// show in the first frame past it, which a capture therefore never runs.
int64_t frames_in_show(int fps) { return int64_t(std::floor(show_end_clock * fps + 1e-6)) + 1; }

bool ends_with(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool make_folders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string find_in_path(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::string candidate = all.substr(start, end - start) + "/" + program;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// ffmpeg reading raw RGB frames on its standard input. The arguments go to the program as they
// are (no shell), so an output name with spaces or quotes is just a name. It runs in a process
// group of its own: a Ctrl-C at the terminal reaches only this program, which then ends the
// video by closing the pipe, so ffmpeg writes a file that plays up to the last frame. Its
// standard error is kept (the last lines) for the message when it fails.
struct video_pipe {
    pid_t pid = -1;
    FILE* in = nullptr;
    int status = 0;                 // how ffmpeg ended, from waitpid
    std::thread error_reader;       // collects ffmpeg's standard error
    std::mutex error_mutex;
    std::deque<std::string> error_lines;  // the last lines, oldest first

    bool open(const std::string& ffmpeg, const capture_request& r, const capture_range& range,
              int width, int height) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        const std::string rate = std::to_string(r.fps);
        char offset[32], duration[32];
        std::snprintf(offset, sizeof offset, "%.6f", double(range.first) / r.fps);
        std::snprintf(duration, sizeof duration, "%.6f", double(range.end - range.first) / r.fps);
        std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-y",
                                         "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
                                         "-r", rate, "-i", "pipe:0"};
        if (g_config.soundtrack) {
            // -shortest: a capture that stops early (escape, a signal) ends its sound with its
            // last frame.
            args.insert(args.end(), {"-ss", offset, "-t", duration, "-i", soundtrack_file_name,
                                     "-map", "0:v", "-map", "1:a", "-c:a", "aac", "-b:a", "192k",
                                     "-shortest"});
        }
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                 "-pix_fmt", "yuv420p", "-t", duration, r.output});

        // Close-on-exec, so that no other child keeps the pipes open: ffmpeg must see the end of
        // its input when this program closes it, and this program the end of ffmpeg's errors.
        int frames[2], errors[2];
        if (::pipe2(frames, O_CLOEXEC) != 0) return false;
        if (::pipe2(errors, O_CLOEXEC) != 0) {
            ::close(frames[0]);
            ::close(frames[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, frames[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes, 0);
        // The signals this program notes (or ignores) have their usual effect in ffmpeg.
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(frames[0]);
        ::close(errors[1]);
        if (rc != 0) {
            ::close(frames[1]);
            ::close(errors[0]);
            pid = -1;
            return false;
        }
        const int error_fd = errors[0];
        error_reader = std::thread([this, error_fd] { read_errors(error_fd); });
        in = ::fdopen(frames[1], "wb");
        if (!in) ::close(frames[1]);  // ffmpeg sees the end of its input and ends
        return in != nullptr;
    }

    bool write(const std::vector<uint8_t>& rgb) {
        return in && std::fwrite(rgb.data(), 1, rgb.size(), in) == rgb.size();
    }

    ~video_pipe() { close(); }

    // Closes the pipe (the end of the video) and waits for ffmpeg; true when it finished without
    // error.
    bool close() {
        if (in) std::fclose(in);
        in = nullptr;
        bool finished = false;
        if (pid >= 0) {
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            pid = -1;
            finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        // ffmpeg has gone, and with it the last writer of its standard error.
        if (error_reader.joinable()) error_reader.join();
        return finished;
    }

    // How ffmpeg ended and its last lines, for the message: "ffmpeg was killed by signal 9",
    // "ffmpeg ended with exit code 1: ...".
    std::string ending() {
        std::string text = WIFSIGNALED(status) ? "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status))
                                               : "ffmpeg ended with exit code " + std::to_string(WEXITSTATUS(status));
        std::lock_guard<std::mutex> lock(error_mutex);
        if (error_lines.empty()) return text + " without a message";
        text += "; its last words:";
        for (const std::string& line : error_lines) text += "\n  ffmpeg: " + line;
        return text;
    }

private:
    static constexpr size_t kept_lines = 8;

    void read_errors(int fd) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                keep_line(pending.substr(0, end));
        }
        if (!pending.empty()) keep_line(pending);
        ::close(fd);
    }
    void keep_line(const std::string& line) {
        std::lock_guard<std::mutex> lock(error_mutex);
        error_lines.push_back(line);
        if (error_lines.size() > kept_lines) error_lines.pop_front();
    }
};

// Writes the frames on a thread of its own (PNG encoding or the pipe to ffmpeg), so the render
// thread only draws and reads back. The queue holds at most queue_limit frames: a slow disk or
// encoder holds the drawing back instead of filling the memory. Frames are written in order; the
// first failure stops the writing and is reported by failed_frame.
class frame_writer {
public:
    static constexpr size_t queue_limit = 3;

    frame_writer(const capture_request& request, video_pipe* pipe, int width, int height)
        : request_(request), pipe_(pipe), width_(width), height_(height),
          thread_([this] { run(); }) {}
    ~frame_writer() { finish(); }

    // Queues frame k; waits while the queue is full. False once a write has failed.
    bool push(int64_t k, std::vector<uint8_t>&& rgb) {
        std::unique_lock<std::mutex> lock(mutex_);
        space_.wait(lock, [this] { return queue_.size() < queue_limit || failed_ >= 0; });
        if (failed_ >= 0) return false;
        queue_.push_back({k, std::move(rgb)});
        ready_.notify_one();
        return true;
    }
    // Writes what is queued and ends the thread.
    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        ready_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    // The frame whose write failed, or -1.
    int64_t failed_frame() {
        std::lock_guard<std::mutex> lock(mutex_);
        return failed_;
    }
    int64_t written() {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_;
    }
    // Why the failed frame's write failed.
    std::string problem() {
        std::lock_guard<std::mutex> lock(mutex_);
        return problem_;
    }

private:
    struct job {
        int64_t k;
        std::vector<uint8_t> rgb;
    };

    void run() {
        for (;;) {
            job j;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
                if (queue_.empty() || failed_ >= 0) return;
                j = std::move(queue_.front());
                queue_.pop_front();
            }
            space_.notify_one();
            std::string problem;
            if (pipe_) {
                if (!pipe_->write(j.rgb)) problem = std::strerror(errno);
            } else {
                problem = write_png_rgb(capture_frame_file(request_.output, j.k), j.rgb.data(), width_, height_);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (problem.empty()) {
                ++written_;
            } else {
                failed_ = j.k;
                problem_ = problem;
                queue_.clear();
                space_.notify_all();
                return;
            }
        }
    }

    const capture_request& request_;
    video_pipe* pipe_;
    int width_, height_;
    std::mutex mutex_;
    std::condition_variable ready_, space_;
    std::deque<job> queue_;
    bool closing_ = false;
    int64_t failed_ = -1;
    std::string problem_;
    int64_t written_ = 0;
    std::thread thread_;  // last: starts once the members above exist
};

// Hands the pending window messages to the window procedure; true when the user asked to stop
// (escape held or pressed since the last frame, the close box, SIGINT or SIGTERM).
bool stop_requested() {
    if (const int signalled = process_end_signal_code()) process_end_request(signalled);
    window_message message;
    while (window_poll(&message)) window_procedure(message);
    return g_process_end.requested || key_down[vk_escape] || key_presses_take(vk_escape) > 0;
}

void read_back(int width, int height, std::vector<uint8_t>& rgb) {
    rgb.resize(size_t(width) * height * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // OpenGL's rows run bottom-up; pictures are written top-down.
    const size_t row = size_t(width) * 3;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgb.data() + size_t(y) * row;
        uint8_t* b = rgb.data() + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

void print_progress(int64_t frame, const capture_range& range, double started_seconds, double now_seconds) {
    const int64_t done = frame - range.first + 1;
    const double elapsed = now_seconds - started_seconds;
    const double rate = elapsed > 0 ? double(done) / elapsed : 0;
    const double left = rate > 0 ? double(range.end - 1 - frame) / rate : 0;
    std::fprintf(stderr, "\rframe %lld  clock %8.3f  scene %-5s  %6.1f fps  %6.0f s left ",
                 static_cast<long long>(frame), demo_clock, running_scene_name(), rate, left);
}

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

capture_range capture_frames(const capture_request& request) {
    capture_range r;
    if (game_replay_active()) {
        // A replay sets the frames: one per recorded frame; --from and --to pick by clock.
        r.first = 1;
        r.end = int64_t(game_replay_frame_count()) + 1;
        return r;
    }
    r.first = std::max<int64_t>(1, first_frame_at(request.from, request.fps));
    const int64_t last_possible = frames_in_show(request.fps);
    r.end = request.to < 0 ? last_possible : std::min<int64_t>(last_possible, first_frame_at(request.to, request.fps));
    if (r.end < r.first) r.end = r.first;
    return r;
}

bool capture_output_is_video(const std::string& output) {
    return ends_with(output, ".mp4") || ends_with(output, ".mkv");
}

std::string capture_frame_file(const std::string& folder, int64_t k) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06lld.png", static_cast<long long>(k));
    return folder + name;
}

std::string write_png_rgb(const std::string& file_name, const uint8_t* rgb, int width, int height) {
    // Written under a name of its own and renamed when whole: a full disk or a signal never
    // leaves half a picture under the frame's name.
    const size_t slash = file_name.rfind('/');
    const std::string part = slash == std::string::npos
                                 ? "." + file_name + ".part"
                                 : file_name.substr(0, slash + 1) + "." + file_name.substr(slash + 1) + ".part";
    FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) return std::strerror(errno);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        // libpng stops on a short write; errno still holds the system's reason.
        const int failed = errno ? errno : EIO;
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        ::unlink(part.c_str());
        return std::strerror(failed);
    }
    png_init_io(png, f);
    // Each row filtered against the one above and run-length coded: on a 1280x720 frame of the
    // show this writes in about a third of the time of libpng's adaptive filters at level 3
    // (23 against 65 ms), and the file comes out smaller (645 against 678 KB). The encoding
    // shares the machine's cores with the drawing, so its cost is the capture's.
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    errno = 0;
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last buffered bytes reach the disk here: a full disk shows up at the close as often as
    // in a write.
    int error = 0;
    if (std::fflush(f) != 0 || std::ferror(f)) error = errno ? errno : EIO;
    if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
    if (error == 0 && std::rename(part.c_str(), file_name.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(part.c_str());
        return std::strerror(error);
    }
    return {};
}

bool capture_prepare_output(const capture_request& request) {
    const bool video = capture_output_is_video(request.output);
    if (video) {
        if (find_in_path("ffmpeg").empty()) {
            std::fprintf(stderr, "talvera: capturing to %s needs ffmpeg, which is not installed "
                                 "(apt-get install ffmpeg), or give a folder for PNG files\n",
                         request.output.c_str());
            return false;
        }
    } else if (!make_folders(request.output)) {
        std::fprintf(stderr, "talvera: cannot create the capture folder %s: %s\n",
                     request.output.c_str(), std::strerror(errno));
        return false;
    }
    // The folder that will hold the frames or the video must take a file now, not at frame 1.
    const size_t slash = request.output.rfind('/');
    const std::string folder = !video ? request.output
                               : slash == std::string::npos ? "."
                               : slash == 0 ? "/" : request.output.substr(0, slash);
    const std::string probe = folder + "/.talvera_capture_probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) {
        std::fprintf(stderr, "talvera: cannot write into %s for the capture %s: %s\n", folder.c_str(),
                     request.output.c_str(), std::strerror(errno));
        return false;
    }
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
    // The video's soundtrack is checked as a real-time run checks it; --mute makes a silent video.
    if (video && g_config.soundtrack) {
        std::string problem;
        if (!sound_file_load(soundtrack_file_name, problem)) {
            std::fprintf(stderr, "%s: %s\ntalvera: the video %s needs its soundtrack; --mute makes it "
                                 "without sound\n",
                         soundtrack_file_name, problem.c_str(), request.output.c_str());
            return false;
        }
        // ffmpeg reads the file itself; the decoded copy is not kept.
        sound_close();
    }
    return true;
}

int run_capture(const capture_request& request) {
    const capture_range range = capture_frames(request);
    int width = 0, height = 0;
    window_drawable_size(&width, &height);

    const bool video = capture_output_is_video(request.output);
    video_pipe pipe;
    if (video && !pipe.open(find_in_path("ffmpeg"), request, range, width, height)) {
        std::fprintf(stderr, "talvera: could not start ffmpeg for %s\n", request.output.c_str());
        return 1;
    }
    // ffmpeg gone (a full disk, a bad option, killed) must not kill the capture with a signal:
    // the write fails and says so.
    std::signal(SIGPIPE, SIG_IGN);

    // Per-frame milliseconds, for the benchmark: drawing plus read-back, finished on the GPU.
    const bool times = !request.frame_times.empty();
    if (times && !frame_times_open(request.frame_times, false)) {
        if (video) pipe.close();
        return 1;
    }

    g_clock.fixed_fps = request.fps;
    g_clock.fixed_frame = 0;
    std::vector<uint8_t> rgb;
    const double started = wall_seconds();
    double last_report = 0;
    frame_writer writer(request, video ? &pipe : nullptr, width, height);
    const bool replay = game_replay_active();
    for (int64_t k = 1; k < range.end; ++k) {
        if (stop_requested()) {
            std::fprintf(stderr, "\ntalvera: capture stopped at frame %lld\n", static_cast<long long>(k));
            break;
        }
        if (replay) {
            // The recorded step says where this frame's clock will stand.
            double step = 0;
            if (!game_replay_next_step(&step)) break;
            const double clock = demo_clock + step;
            if (request.to >= 0 && clock >= request.to - 1e-9) break;
            scene_drawing_skipped = clock < request.from - 1e-9;
        } else {
            scene_drawing_skipped = k < range.first;
        }
        const double frame_started = wall_seconds();
        dispatch_frame();
        if (scene_drawing_skipped) continue;

        read_back(width, height, rgb);
        if (times) {
            glFinish();
            frame_times_note(k, demo_clock, running_scene_name(), (wall_seconds() - frame_started) * 1000.0);
        }
        if (!writer.push(k, std::move(rgb))) break;
        rgb = std::vector<uint8_t>();
        window_swap();
        const double now = wall_seconds();
        if (now - last_report > 0.5 || k + 1 == range.end) {
            print_progress(k, range, started, now);
            last_report = now;
        }
    }
    scene_drawing_skipped = false;
    // The frames still queued are written, then the video's input ends at the last of them.
    writer.finish();
    const int64_t written = writer.written();
    frame_times_close();
    const bool encoded = !video || pipe.close();
    int code = 0;
    if (writer.failed_frame() >= 0) {
        // The first failure, with what the disk or the encoder said.
        if (video)
            std::fprintf(stderr, "\ntalvera: frame %lld could not be handed to ffmpeg for %s: %s\n",
                         static_cast<long long>(writer.failed_frame()), request.output.c_str(),
                         pipe.ending().c_str());
        else
            std::fprintf(stderr, "\ntalvera: cannot write frame %lld to %s: %s\n",
                         static_cast<long long>(writer.failed_frame()),
                         capture_frame_file(request.output, writer.failed_frame()).c_str(),
                         writer.problem().c_str());
        code = 1;
    } else if (!encoded) {
        std::fprintf(stderr, "\ntalvera: ffmpeg failed writing %s: %s\n", request.output.c_str(),
                     pipe.ending().c_str());
        code = 1;
    }
    std::fprintf(stderr, "\ntalvera: %lld frames written to %s\n", static_cast<long long>(written),
                 request.output.c_str());
    // Stopped by SIGINT or SIGTERM: what was written is whole, and the exit code says why.
    if (code == 0 && g_process_end.requested && g_process_end.exit_code > 128) code = g_process_end.exit_code;
    return code;
}
