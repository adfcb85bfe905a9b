// Runs the built program as a child process in a run directory of its own, and talks to its
// window from outside: keys and the mouse through xdotool, the close box through a
// WM_DELETE_WINDOW message, pixels through ffmpeg's X11 grabber, the clipboard as an X client of
// its own. Needs an X display (the test command runs under xvfb-run); tests skip without one.
//
// The program runs in a process group of its own, so that a helper it leaves behind (the
// clipboard's keeper) can be watched, and is ended with it when the test is over.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mp3_writer.h"

namespace e2e {

namespace fs = std::filesystem;

inline bool have_display() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

inline std::string command_output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

inline void sleep_seconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

// A copy of the build's run directory: every entry linked, except the music folder, which gets
// a soundtrack of the given length written here (none when soundtrack_seconds is 0; the build's
// own music, linked, when it is the_shows_music).
constexpr double the_shows_music = -1;
class run_directory {
public:
    explicit run_directory(double soundtrack_seconds) {
        path_ = fs::temp_directory_path() / ("talvera_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        fs::remove_all(path_);
        if (soundtrack_seconds >= 0) fs::create_directories(path_ / "music");
        else fs::create_directories(path_);
        for (const auto& entry : fs::directory_iterator(TALVERA_RUN_DIR)) {
            const std::string name = entry.path().filename().string();
            if ((name == "music" && soundtrack_seconds >= 0) || name == "talvera") continue;
            fs::create_symlink(entry.path(), path_ / name);
        }
        if (soundtrack_seconds > 0)
            ok_ = write_tone_mp3((path_ / "music" / "Ferlam and Nostrup - Calvenrode.mp3").string(),
                                 soundtrack_seconds, 44100, 2, 220.0);
    }
    ~run_directory() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    bool ok() const { return ok_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    fs::path path_;
    bool ok_ = true;
};

class show_process {
public:
    // Starts the program in dir with the arguments; env entries are set (or, with an empty
    // value, removed) in the child's environment.
    show_process(const fs::path& dir, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env = {}) {
        stderr_path_ = dir / "stderr.txt";
        stdout_path_ = dir / "stdout.txt";
        // One show window at a time on a display: test programs may run side by side, and every
        // show window opens at the same place.
        const char* display = std::getenv("DISPLAY");
        std::string lock_name = std::string("/tmp/talvera_e2e_display") + (display ? display : "") + ".lock";
        lock_fd_ = open(lock_name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock_fd_ >= 0) flock(lock_fd_, LOCK_EX);
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TALVERA_UNATTENDED", "1", 1);
            for (const auto& [k, v] : env) {
                if (v.empty()) unsetenv(k.c_str());
                else setenv(k.c_str(), v.c_str(), 1);
            }
            const int fd = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) dup2(fd, 2);
            const int out_fd = open(stdout_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out_fd >= 0) dup2(out_fd, 1);
            std::vector<char*> argv;
            std::string binary = TALVERA_BINARY;
            argv.push_back(binary.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        if (pid_ > 0) setpgid(pid_, pid_);  // also here: the test may look at the group at once
    }
    ~show_process() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (group_alive()) kill(-pid_, SIGKILL);
        if (lock_fd_ >= 0) close(lock_fd_);
    }

    // Whether any process of the program's group is left: the program itself until it has been
    // waited for, then the helpers it started.
    bool group_alive() const { return pid_ > 0 && kill(-pid_, 0) == 0; }
    // Waits until no process of the group is left; false if one still is after the time.
    bool wait_group_gone(double timeout_seconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        while (group_alive()) {
            if (std::chrono::steady_clock::now() > end) return false;
            sleep_seconds(0.1);
        }
        return true;
    }

    pid_t pid() const { return pid_; }
    bool running() {
        if (exited_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
            return false;
        }
        return true;
    }
    // The exit code, or -1 on a timeout (the child is then killed) or a signal.
    int wait(double timeout_seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        while (running()) {
            if (std::chrono::steady_clock::now() > end) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status_, 0);
                exited_ = true;
                return -1;
            }
            sleep_seconds(0.1);
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    // How the child ended, for failure messages: "exit code N", "signal N" or "still running".
    std::string how_ended() {
        if (running()) return "still running";
        if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
        return "exit code " + std::to_string(WEXITSTATUS(status_));
    }
    std::string error_output() const {
        std::ifstream in(stderr_path_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string standard_output() const {
        std::ifstream in(stdout_path_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The X window id of the show's window once it is on screen (only then can it take the
    // keyboard focus or the pointer's clicks), 0 if that does not happen in time.
    unsigned long find_window(double timeout_seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        while (std::chrono::steady_clock::now() < end && running()) {
            const std::string out = command_output("xdotool search --all --onlyvisible --pid " + std::to_string(pid_) +
                                                   " --name 'Talvera - Okrim' 2>/dev/null");
            if (!out.empty()) return std::stoul(out);
            sleep_seconds(0.25);
        }
        return 0;
    }
    // Presses a key in the window and keeps it down (as a hand would, so that frames see it)
    // until release_key.
    static void press_key(unsigned long window, const char* key) {
        command_output("xdotool windowfocus " + std::to_string(window) + " keydown " + key + " 2>/dev/null");
    }
    static void release_key(const char* key) {
        command_output(std::string("xdotool keyup ") + key + " 2>/dev/null");
    }
    // Moves the pointer to (x, y) of the window and clicks a button there (2: the middle one).
    static void click(unsigned long window, int x, int y, int button) {
        command_output("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
                       std::to_string(y) + " click " + std::to_string(button) + " 2>/dev/null");
    }

private:
    int lock_fd_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    fs::path stderr_path_;
    fs::path stdout_path_;
};

// What a window manager sends when the user clicks the close box. Xlib is opened at run time so
// the test program needs no link-time X dependency.
inline bool send_close_request(unsigned long window) {
    void* lib = dlopen("libX11.so.6", RTLD_NOW);
    if (!lib) return false;
    auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto intern = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(lib, "XInternAtom"));
    auto send = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(dlsym(lib, "XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XFlush"));
    auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    if (!open_display || !intern || !send || !flush || !close_display) return false;
    Display* d = open_display(nullptr);
    if (!d) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = intern(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(intern(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const Status s = send(d, window, False, NoEventMask, &ev);
    flush(d);
    close_display(d);
    return s != 0;
}

// The CLIPBOARD selection seen by an X client of the test's own, as any other program sees it.
class x_clipboard {
public:
    x_clipboard() {
        // An X server started without -noreset refuses connections while it resets after its
        // last client has gone (as between two tests): try again for a while.
        for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
            if (attempt > 0) sleep_seconds(0.2);
            display_ = XOpenDisplay(nullptr);
        }
        if (!display_) return;
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        property_ = XInternAtom(display_, "TALVERA_TEST_CLIPBOARD", False);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }
    ~x_clipboard() {
        if (!display_) return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    bool owned() const { return display_ && XGetSelectionOwner(display_, clipboard_) != None; }
    // Asks the owner for the text as UTF8_STRING; false when nobody owns the selection, the
    // owner refuses, or no answer comes in time.
    bool read(std::string& text, double timeout_seconds) {
        text.clear();
        if (!owned()) return false;
        XConvertSelection(display_, clipboard_, utf8_, property_, window_, CurrentTime);
        XFlush(display_);
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        XEvent event;
        while (!XCheckTypedWindowEvent(display_, window_, SelectionNotify, &event)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, int(std::min<long long>(left.count(), 100)));
        }
        if (event.xselection.property == None) return false;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool got = XGetWindowProperty(display_, window_, property_, 0, 1 << 24, True, AnyPropertyType, &type,
                                            &format, &count, &after, &data) == Success &&
                         type == utf8_ && format == 8;
        if (got) text.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return got;
    }
    // Takes the selection, as a program that copies something does.
    void take() {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
    }
    // Waits until nobody owns the selection; false if somebody still does after the time.
    bool wait_unowned(double timeout_seconds) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
        while (owned()) {
            if (std::chrono::steady_clock::now() > end) return false;
            sleep_seconds(0.1);
        }
        return true;
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = None, utf8_ = None, property_ = None;
};

// A window manager on the test's display for as long as this lives, as every desktop has one:
// full screen is the window manager's to grant (the window asks it through _NET_WM_STATE), and
// without one the X server leaves a window as it is. Openbox, started in a process group of its
// own; ok() once it has announced itself on the root window.
class window_manager {
public:
    window_manager() {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int null_fd = open("/dev/null", O_WRONLY);
            if (null_fd >= 0) {
                dup2(null_fd, 1);
                dup2(null_fd, 2);
            }
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) return;
        setpgid(pid_, pid_);
        Display* d = nullptr;
        for (int attempt = 0; attempt < 50 && !d; ++attempt) {
            if (attempt > 0) sleep_seconds(0.2);
            d = XOpenDisplay(nullptr);
        }
        if (!d) return;
        const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
        for (int i = 0; i < 200 && !ok_; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                   &after, &data) == Success &&
                type == XA_WINDOW && count == 1)
                ok_ = true;
            if (data) XFree(data);
            if (!ok_) sleep_seconds(0.05);
        }
        XCloseDisplay(d);
    }
    ~window_manager() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    bool ok_ = false;
};

// Key presses and clicks shorter than any frame: the press and the release reach the X server
// in one batch of requests (XTest, opened at run time), so the program finds both in its queue
// when it next looks, between two frames. Keys go to the window with the keyboard focus, clicks
// to the window under the pointer.
class x_taps {
public:
    x_taps() {
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (xtst_) {
            fake_key_ = reinterpret_cast<fake_key_fn>(dlsym(xtst_, "XTestFakeKeyEvent"));
            fake_button_ = reinterpret_cast<fake_button_fn>(dlsym(xtst_, "XTestFakeButtonEvent"));
        }
        for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
            if (attempt > 0) sleep_seconds(0.2);
            display_ = XOpenDisplay(nullptr);
        }
    }
    ~x_taps() {
        if (display_) XCloseDisplay(display_);
        if (xtst_) dlclose(xtst_);
    }
    bool ok() const { return display_ && fake_key_ && fake_button_; }
    // A key by its X name ("Escape", "space", "period", "F12").
    void key(const char* name) {
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
        fake_key_(display_, code, True, 0);
        fake_key_(display_, code, False, 0);
        XSync(display_, False);
    }
    // `count` clicks of a button (1 left, 2 middle, 3 right), all in one batch.
    void clicks(unsigned button, int count) {
        for (int i = 0; i < count; ++i) {
            fake_button_(display_, button, True, 0);
            fake_button_(display_, button, False, 0);
        }
        XSync(display_, False);
    }

private:
    using fake_key_fn = int (*)(Display*, unsigned, Bool, unsigned long);
    using fake_button_fn = int (*)(Display*, unsigned, Bool, unsigned long);
    void* xtst_ = nullptr;
    fake_key_fn fake_key_ = nullptr;
    fake_button_fn fake_button_ = nullptr;
    Display* display_ = nullptr;
};

// Where a window is on the screen and how large, from xdotool; zeros when it cannot say.
struct window_box {
    int x = 0, y = 0, width = 0, height = 0;
};
inline window_box window_geometry(unsigned long window) {
    window_box box;
    const std::string out = command_output("xdotool getwindowgeometry --shell " + std::to_string(window) + " 2>/dev/null");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") box.x = value;
        if (key == "Y") box.y = value;
        if (key == "WIDTH") box.width = value;
        if (key == "HEIGHT") box.height = value;
    }
    return box;
}
// The screen's size.
inline window_box screen_size() {
    window_box box;
    std::istringstream(command_output("xdotool getdisplaygeometry 2>/dev/null")) >> box.width >> box.height;
    return box;
}

// One picture of a part of the screen, RGB rows from the top, through ffmpeg's X11 grabber;
// empty when it fails.
inline std::vector<unsigned char> grab_screen(const window_box& box) {
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0";
    const std::string cmd = "ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -video_size " +
                            std::to_string(box.width) + "x" + std::to_string(box.height) + " -i '" + display + "+" +
                            std::to_string(box.x) + "," + std::to_string(box.y) +
                            "' -frames:v 1 -f rawvideo -pix_fmt rgb24 pipe:1 2>/dev/null";
    std::vector<unsigned char> rgb;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) rgb.insert(rgb.end(), buf, buf + n);
        pclose(p);
    }
    if (rgb.size() != size_t(box.width) * size_t(box.height) * 3) rgb.clear();
    return rgb;
}

// One line of a real-time run's --frame-times file.
struct shown_frame {
    long frame = 0;
    double clock = 0;
    std::string scene;
    double milliseconds = 0;
    double music = -1;
};
inline std::vector<shown_frame> read_shown_frames(const fs::path& file) {
    std::vector<shown_frame> frames;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        shown_frame f;
        if (fields >> f.frame >> f.clock >> f.scene >> f.milliseconds >> f.music) frames.push_back(f);
    }
    return frames;
}

// Samples the screen's colour at one point several times a second with ffmpeg's X11 grabber,
// on a thread, until stop().
class screen_sampler {
public:
    screen_sampler(int x, int y, int per_second) {
        const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0";
        const std::string cmd = "exec ffmpeg -nostdin -loglevel error -f x11grab -draw_mouse 0 -framerate " +
                                std::to_string(per_second) + " -video_size 2x2 -i '" + display + "+" +
                                std::to_string(x) + "," + std::to_string(y) +
                                "' -f rawvideo -pix_fmt rgb24 pipe:1";
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] {
            std::array<unsigned char, 12> frame;
            size_t have = 0;
            for (;;) {
                const ssize_t n = read(fd_, frame.data() + have, frame.size() - have);
                if (n <= 0) break;
                have += size_t(n);
                if (have == frame.size()) {
                    samples_.push_back({frame[0], frame[1], frame[2]});
                    have = 0;
                }
            }
        });
    }
    ~screen_sampler() { stop(); }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    const std::vector<std::array<int, 3>>& samples() const { return samples_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::vector<std::array<int, 3>> samples_;
};

}  // namespace e2e
