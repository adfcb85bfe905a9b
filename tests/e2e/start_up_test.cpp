// Start-up in this process, in a real window at a render size of 1366 x 768, with the program's
// own run directory: the render targets it makes, the loading picture on screen before the
// first scene loads, and a clock that starts at 0 however long loading took. The counter and the
// sound layer are fakes, so loading can be made to "take" 50 seconds and the music's start can
// be seen.
#include "platform/gl_api.h"
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "app/gl_window.h"
#include "app/start_up.h"
#include "base/show_config.h"
#include "png_io.h"
#include "render/render_context.h"
#include "render/texture_loader.h"
#include "sequence/clock.h"
#include "sequence/dispatcher.h"
#include "sequence/parts.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

constexpr int W = 1366, H = 768;
constexpr int64_t ticks_per_second = 1000000;
constexpr double simulated_loading_seconds = 50;

// The fake counter moves only when the test moves it.
int64_t fake_ticks = 1000;
int64_t fake_counter() { return fake_ticks; }
int64_t fake_counter_frequency() { return ticks_per_second; }

// The fake sound layer plays from the moment play is called, at 44100 samples per second.
int64_t played_at = -1;
int dummy_sample = 0;
bool fake_sound_init(int, int, int) { return true; }
const char* fake_init_problem() { return "no fake device"; }
sound_sample* fake_sample_load(const char*, std::string&) {
    return reinterpret_cast<sound_sample*>(&dummy_sample);
}
bool fake_sample_set_mode(sound_sample*, uint32_t) { return true; }
uint32_t fake_sample_length(const sound_sample*) { return 44100u * 400u; }
int fake_play(int, sound_sample*) {
    played_at = fake_ticks;
    return 0;
}
bool fake_set_position(int, uint32_t) { return true; }
uint32_t fake_get_position(int) {
    return played_at < 0 ? 0 : uint32_t((fake_ticks - played_at) * 44100 / ticks_per_second);
}
int fake_get_frequency(int) { return played_at < 0 ? 0 : 44100; }
bool fake_set_volume(int, int) { return true; }
void fake_sound_close() {}

// The X window id of this process's window (other test programs may have windows on the same
// display); 0 if there is none.
unsigned long test_window_id() {
    unsigned long id = 0;
    const std::string command = "xdotool search --pid " + std::to_string(::getpid()) + " 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        if (std::fscanf(p, "%lu", &id) != 1) id = 0;
        pclose(p);
    }
    return id;
}

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// What the X server shows in a rectangle of a window (x, y from the top left), as RGB rows
// bottom-up like glReadPixels. Xlib is opened at run time, so the tests need no X link.
bool x_window_rgb(unsigned long window, int x, int y, int width, int height, std::vector<unsigned char>& rgb) {
    void* lib = dlopen("libX11.so.6", RTLD_NOW);
    if (!lib) return false;
    auto open_display = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto get_image = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
        dlsym(lib, "XGetImage"));
    auto set_handler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(lib, "XSetErrorHandler"));
    auto close_display = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    if (!open_display || !get_image || !set_handler || !close_display) return false;
    Display* d = open_display(nullptr);
    if (!d) return false;
    const XErrorHandler old = set_handler(ignore_x_error);
    XImage* image = get_image(d, Drawable(window), x, y, unsigned(width), unsigned(height), ~0ul, ZPixmap);
    bool ok = false;
    if (image) {
        rgb.assign(size_t(width) * size_t(height) * 3, 0);
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const unsigned long p = image->f.get_pixel(image, col, row);
                unsigned char* out = &rgb[(size_t(height - 1 - row) * size_t(width) + size_t(col)) * 3];
                out[0] = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
                out[1] = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
                out[2] = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
            }
        image->f.destroy_image(image);
        ok = true;
    }
    set_handler(old);
    close_display(d);
    return ok;
}

double mean_of(const std::vector<unsigned char>& v) {
    double s = 0;
    for (unsigned char c : v) s += c;
    return v.empty() ? 0 : s / double(v.size());
}

// What the screen showed when the loading picture had been swapped on.
struct loading_moment {
    int calls = 0;
    bool scene_existed = false;
    int64_t ticks = 0;
    int x0 = 0, y0 = 0, width = 0, height = 0;  // the region read, GL window coordinates
    std::vector<unsigned char> rgb;             // rows bottom-up
};
loading_moment g_seen;

void on_loading_shown() {
    loading_moment& m = g_seen;
    ++m.calls;
    m.scene_existed = scene_slots[chain_video] != nullptr;
    // A band across the middle of the window that holds the whole width of the picture's square
    // and some black on either side; it stays on a 1280-pixel-wide virtual screen.
    m.x0 = 200;
    m.width = W - 400;
    m.y0 = 0;
    m.height = H;
    // The screen's own pixels, as the X server shows them: the swap may take a moment to reach
    // the server (long on a loaded machine), so a black band is read again, for up to 30 s.
    const unsigned long window = test_window_id();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (window != 0) {
        if (x_window_rgb(window, m.x0, 0, m.width, m.height, m.rgb) && mean_of(m.rgb) > 1.0) break;
        if (std::chrono::steady_clock::now() > give_up) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Loading now "takes" 50 seconds on the counter.
    fake_ticks += int64_t(simulated_loading_seconds * ticks_per_second);
    m.ticks = fake_ticks;
}

struct first_frame {
    double clock = -1;
    double music = -1;
};
first_frame g_first;

class start_up_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        ASSERT_EQ(::chdir(TALVERA_RUN_DIR), 0);
        g_clock_services = clock_services{fake_counter, fake_counter_frequency, fake_sound_init,
                                          fake_init_problem, fake_sample_load, fake_sample_set_mode, fake_sample_length,
                                          fake_play, fake_set_position, fake_get_position,
                                          fake_get_frequency, fake_set_volume, fake_sound_close, nullptr};
        g_config.soundtrack = true;
        g_screen.window_width = g_screen.render_width = W;
        g_screen.window_height = g_screen.render_height = H;
        g_screen.fullscreen = false;
        // "Antialiased" unticked: target 0 gets one sample a pixel instead of four.
        g_screen.antialias = false;
        start_up_loading_shown = on_loading_shown;
        opened_ = create_gl_window("talvera start-up test", W, H, 32, false);
        start_up_loading_shown = nullptr;
        if (!opened_) return;
        // One frame a sixtieth of a second after start-up.
        fake_ticks += ticks_per_second / 60;
        dispatch_frame();
        g_first.clock = demo_clock;
        double music_end = 0;
        music_times(&g_first.music, &music_end);
    }
    static void TearDownTestSuite() {
        if (opened_) release_gl_window();
        g_clock_services = platform_clock_services();
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        ASSERT_TRUE(opened_) << "the window did not open";
    }
    static bool opened_;
};
bool start_up_test::opened_ = false;

// With "Antialiased" unticked every target draws into plain 2D textures; the glow's target is an
// eighth and the blur's a quarter of the render size.
TEST_F(start_up_test, makes_the_three_targets_from_the_render_size) {
    const struct {
        int slot, width, height;
    } expected[] = {{0, 1366, 768}, {1, 170, 96}, {2, 341, 192}};
    for (const auto& e : expected) {
        EXPECT_EQ(g_render.rt_width[e.slot], e.width) << "target " << e.slot;
        EXPECT_EQ(g_render.rt_height[e.slot], e.height) << "target " << e.slot;
        EXPECT_EQ(g_render.rt_samples[e.slot], 0) << "target " << e.slot;
        ASSERT_NE(g_render.rt_colour0[e.slot], 0u) << "target " << e.slot;
        GLint width = 0;
        glBindTexture(GL_TEXTURE_2D, g_render.rt_colour0[e.slot]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(width, e.width) << "target " << e.slot;
    }
}

// The picture is a square of 6.6 units 5 units in front of a 65-degree view: 2 * 3.3 / (5 tan
// 32.5 deg) of the window's height, centred, upright, and black to its left and right.
TEST_F(start_up_test, the_loading_picture_is_on_screen_before_any_scene_loads) {
    ASSERT_EQ(g_seen.calls, 1);
    ASSERT_EQ(g_seen.rgb.size(), size_t(g_seen.width) * size_t(g_seen.height) * 3) << "the screen could not be read";
    EXPECT_FALSE(g_seen.scene_existed) << "a scene was created before the loading picture was shown";

    // The picture as the file holds it, rows top-down, RGB.
    struct {
        int32_t cols = 0, rows = 0;
        std::vector<uint8_t> rgb;
        // Mean of channel c over the part of the rectangle inside the picture (0 when none is).
        double mean(int x0, int y0, int w, int h, int c) const {
            double sum = 0;
            int n = 0;
            for (int y = std::max(y0, 0); y < std::min(y0 + h, rows); ++y)
                for (int x = std::max(x0, 0); x < std::min(x0 + w, cols); ++x, ++n)
                    sum += rgb[(size_t(y) * size_t(cols) + size_t(x)) * 3 + size_t(c)];
            return n ? sum / n : 0;
        }
    } picture;
    std::string problem;
    ASSERT_EQ(jpeg_decode_file("textures/theloader.jpg", picture.cols, picture.rows, picture.rgb, problem), jpeg_status::ok) << problem;
    flip_rows(picture.rgb.data(), picture.cols * 3, picture.rows);
    const double half = 3.3 / (5.0 * std::tan(32.5 * M_PI / 180.0)) * H / 2.0;  // pixels
    const double cx = W / 2.0, cy = H / 2.0;
    auto screen = [&](int x, int y, int c) {  // window coordinates, GL rows bottom-up, RGB
        return double(g_seen.rgb[(size_t(y - g_seen.y0) * size_t(g_seen.width) + size_t(x - g_seen.x0)) * 3 + c]);
    };

    // Blocks of 7 x 7 screen pixels across the square against the same areas of the picture.
    double diff = 0, flipped_diff = 0;
    int blocks = 0;
    for (int by = 1; by < 12; ++by)
        for (int bx = 1; bx < 12; ++bx) {
            const int x = int(cx - half + bx * (2 * half) / 12), y = int(cy - half + by * (2 * half) / 12);
            if (y < 4 || y >= H - 4) continue;
            double on_screen[3] = {0, 0, 0};
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    for (int c = 0; c < 3; ++c) on_screen[c] += screen(x + dx, y + dy, c) / 49.0;
            const double u = (x + 0.5 - (cx - half)) / (2 * half);
            const double v_top = 1.0 - (y + 0.5 - (cy - half)) / (2 * half);  // 0 = picture's top row
            const int r = int(3.5 * picture.cols / (2 * half)) + 1;
            const int area_x = int(u * picture.cols) - r, area_y = int(v_top * picture.rows) - r;
            const int flipped_y = picture.rows - 1 - area_y - (2 * r + 1);
            for (int c = 0; c < 3; ++c) {
                diff += std::fabs(on_screen[c] - picture.mean(area_x, area_y, 2 * r + 1, 2 * r + 1, c));
                flipped_diff += std::fabs(on_screen[c] - picture.mean(area_x, flipped_y, 2 * r + 1, 2 * r + 1, c));
            }
            ++blocks;
        }
    if (const char* dir = std::getenv("TALVERA_TEST_PNG_DIR"))
        png_io::write(std::string(dir) + "/loading_screen.png",
                      png_io::from_gl(g_seen.rgb.data(), g_seen.width, g_seen.height, 3));
    ASSERT_GT(blocks, 100);
    EXPECT_LT(diff / (blocks * 3), 12.0) << "the screen does not show the loading picture";
    EXPECT_LT(diff, 0.5 * flipped_diff) << "the loading picture is not upright";

    // Left and right of the square the window is black.
    for (int y = 100; y < H - 100; y += 50) {
        for (int x : {g_seen.x0 + 10, int(cx - half) - 15, int(cx + half) + 15, g_seen.x0 + g_seen.width - 10}) {
            const double sum = screen(x, y, 0) + screen(x, y, 1) + screen(x, y, 2);
            EXPECT_LT(sum, 12.0) << "at " << x << ", " << y;
        }
    }
}

TEST_F(start_up_test, the_clock_starts_at_0_with_the_music_after_loading) {
    ASSERT_EQ(g_seen.calls, 1);
    // Loading took 50 s on the counter ...
    EXPECT_GE(load_time_seconds, simulated_loading_seconds);
    // ... the music started once it was done ...
    ASSERT_GE(played_at, 0) << "the soundtrack was not started";
    EXPECT_GE(played_at, g_seen.ticks);
    // ... and the first frame, a sixtieth of a second later, reads about 0 and the music's time.
    EXPECT_GE(g_first.clock, 0.0);
    EXPECT_LT(g_first.clock, 0.05);
    EXPECT_NEAR(g_first.clock, g_first.music, 0.02);
    EXPECT_EQ(g_frame_state.active[chain_video], 1);
}

}  // namespace
