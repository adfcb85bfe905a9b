#include "app/capture.h"

#include "platform/gl_api.h"
#include <png.h>
#include <zlib.h>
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
#include <thread>
#include <vector>

#include "app/frame_times.h"
#include "app/game_session.h"
#include "app/shell.h"
#include "base/process_end.h"
#include "base/show_config.h"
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
// are (no shell), so an output name with spaces or quotes is just a name.
struct video_pipe {
    pid_t pid = -1;
    FILE* in = nullptr;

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
        const bool with_sound = ::access(soundtrack_file_name, R_OK) == 0;
        if (with_sound) {
            args.insert(args.end(), {"-ss", offset, "-t", duration, "-i", soundtrack_file_name,
                                     "-map", "0:v", "-map", "1:a", "-c:a", "aac", "-b:a", "192k"});
        } else {
            std::fprintf(stderr, "talvera: %s not found; the video has no sound\n", soundtrack_file_name);
        }
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18",
                                 "-pix_fmt", "yuv420p", "-t", duration, r.output});

        int fds[2];
        if (::pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (rc != 0) {
            ::close(fds[1]);
            pid = -1;
            return false;
        }
        in = ::fdopen(fds[1], "wb");
        return in != nullptr;
    }

    bool write(const std::vector<uint8_t>& rgb) {
        return in && std::fwrite(rgb.data(), 1, rgb.size(), in) == rgb.size();
    }

    // Closes the pipe and waits for ffmpeg; true when it finished without error.
    bool close() {
        if (in) std::fclose(in);
        in = nullptr;
        if (pid < 0) return false;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
            bool ok;
            if (pipe_) {
                ok = pipe_->write(j.rgb);
            } else {
                char name[32];
                std::snprintf(name, sizeof name, "/%06lld.png", static_cast<long long>(j.k));
                ok = write_png_rgb(request_.output + name, j.rgb.data(), width_, height_);
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (ok) {
                ++written_;
            } else {
                failed_ = j.k;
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
    int64_t written_ = 0;
    std::thread thread_;  // last: starts once the members above exist
};

// Hands the pending window messages to the window procedure; true when the user asked to stop.
bool stop_requested() {
    window_message message;
    while (window_poll(&message)) window_procedure(message);
    return g_process_end.requested || key_down[vk_escape];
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

bool write_png_rgb(const std::string& file_name, const uint8_t* rgb, int width, int height) {
    FILE* f = std::fopen(file_name.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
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
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + size_t(y) * width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}


bool capture_prepare_output(const capture_request& request) {
    if (capture_output_is_video(request.output)) {
        if (!find_in_path("ffmpeg").empty()) return true;
        std::fprintf(stderr, "talvera: capturing to %s needs ffmpeg, which is not installed "
                             "(apt-get install ffmpeg), or give a folder for PNG files\n",
                     request.output.c_str());
        return false;
    }
    if (make_folders(request.output)) return true;
    std::fprintf(stderr, "talvera: cannot create the capture folder %s: %s\n",
                 request.output.c_str(), std::strerror(errno));
    return false;
}

int run_capture(const capture_request& request) {
    const capture_range range = capture_frames(request);
    int width = 0, height = 0;
    window_drawable_size(&width, &height);

    const bool video = capture_output_is_video(request.output);
    video_pipe pipe;
    if (!capture_prepare_output(request)) return 1;
    if (video && !pipe.open(find_in_path("ffmpeg"), request, range, width, height)) {
        std::fprintf(stderr, "talvera: could not start ffmpeg for %s\n", request.output.c_str());
        return 1;
    }
    // ffmpeg gone (a full disk, a bad option) must not kill the capture with a signal.
    std::signal(SIGPIPE, SIG_IGN);

    // Per-frame milliseconds, for the benchmark: drawing plus read-back, finished on the GPU.
    const bool times = !request.frame_times.empty();
    if (times && !frame_times_open(request.frame_times)) {
        if (video) pipe.close();
        return 1;
    }

    g_clock.fixed_fps = request.fps;
    g_clock.fixed_frame = 0;
    std::vector<uint8_t> rgb;
    const double started = wall_seconds();
    double last_report = 0;
    int code = 0;
    frame_writer writer(request, video ? &pipe : nullptr, width, height);
    // A failed write, reported once, by the thread that draws.
    auto report_failure = [&] {
        std::fprintf(stderr, "\ntalvera: cannot write frame %lld to %s\n",
                     static_cast<long long>(writer.failed_frame()), request.output.c_str());
        code = 1;
    };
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
        if (!writer.push(k, std::move(rgb))) {
            report_failure();
            break;
        }
        rgb = std::vector<uint8_t>();
        window_swap();
        const double now = wall_seconds();
        if (now - last_report > 0.5 || k + 1 == range.end) {
            print_progress(k, range, started, now);
            last_report = now;
        }
    }
    scene_drawing_skipped = false;
    writer.finish();
    if (code == 0 && writer.failed_frame() >= 0) report_failure();
    const int64_t written = writer.written();
    frame_times_close();
    if (video && !pipe.close() && code == 0) {
        std::fprintf(stderr, "\ntalvera: ffmpeg failed writing %s\n", request.output.c_str());
        code = 1;
    }
    std::fprintf(stderr, "\ntalvera: %lld frames written to %s\n", static_cast<long long>(written),
                 request.output.c_str());
    return code;
}
