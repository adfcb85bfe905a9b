// The hand-over protocol as the scenes run it, with a GL context: the finishing scene draws
// nothing and its successor draws in the same frame.
#include <algorithm>
#include <memory>
#include <vector>

#include "gl_fixture.h"
#include "render/render_context.h"
#include "scenes/part_boat.h"
#include "scenes/part_city.h"
#include "scenes/part_end.h"
#include "scenes/part_rail.h"
#include "scenes/part_truck.h"

namespace {

// A colour of its own for each chain slot, far from black and from one another.
const float chain_colours[chain_count][3] = {
    {0.60f, 0.20f, 0.20f}, {0.20f, 0.60f, 0.20f}, {0.80f, 0.40f, 0.00f}, {0.00f, 0.60f, 0.40f},
    {0.00f, 0.20f, 0.80f}, {0.60f, 0.00f, 0.60f}, {0.80f, 0.80f, 0.00f},
};

// A scene with the skeleton's plain rule: local = running + carry.
class plain_scene : public sequence_scene {
public:
    plain_scene(int chain, double start, double end)
        : sequence_scene(scene_timing{chain, start, end}, compositor_programs{}) {}

protected:
    void frame(render_context&, double) override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const float* c = chain_colours[timing.chain];
        glClearColor(c[0], c[1], c[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    frame_finish draw(render_context&, double) override { return {}; }
};


// Any scene of the chain with its own clock and hand-over, drawing only its chain colour: the
// chain's order and time windows.
template <class scene>
class coloured : public scene {
protected:
    void frame(render_context&, double) override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const float* c = chain_colours[this->timing.chain];
        glClearColor(c[0], c[1], c[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

class scene_chain : public gl_test {
protected:
    std::vector<std::unique_ptr<sequence_scene>> slots;

    void SetUp() override {
        scene_carry = 0;
        g_frame_state = frame_state{};
        g_frame_state.sequence_mode = 1;
        glViewport(0, 0, 256, 256);
    }
    void TearDown() override {
        scene_carry = 0;
        g_frame_state = frame_state{};
    }
    // One frame through every slot, like the dispatcher; returns the chain index whose colour
    // the window shows afterwards, or -1.
    int frame(double step) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        double dt = step;
        for (auto& s : slots) s->run_frame(&dt, g_render, &g_frame_state);
        glFinish();
        unsigned char px[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(128, 128, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        for (int c = 0; c < chain_count; ++c) {
            const float* k = chain_colours[c];
            bool near = true;
            for (int i = 0; i < 3; ++i) near = near && std::abs(px[i] - int(k[i] * 255 + 0.5f)) <= 2;
            if (near) return c;
        }
        return -1;
    }
};

TEST_F(scene_chain, successor_draws_in_the_hand_over_frame) {
    slots.push_back(std::make_unique<plain_scene>(chain_video, 0, 39));
    slots.push_back(std::make_unique<plain_scene>(chain_motor, -35, 29));
    g_frame_state.active[chain_video] = 1;
    slots[0]->running_time = 38.8;

    EXPECT_EQ(frame(0.5), chain_motor);
    EXPECT_NEAR(scene_carry, 0.3, 1e-12);
    EXPECT_EQ(g_frame_state.finished[chain_video], 1);
    EXPECT_EQ(g_frame_state.active[chain_motor], 1);
    // The step counted for both scenes.
    EXPECT_NEAR(slots[1]->local_time, -35 + 0.5 + 0.3, 1e-12);
    EXPECT_EQ(g_render.current_frame_state, &g_frame_state);

    // A finished scene never runs again.
    const double video_running = slots[0]->running_time;
    EXPECT_EQ(frame(0.5), chain_motor);
    EXPECT_EQ(slots[0]->running_time, video_running);
}

TEST_F(scene_chain, waiting_scene_keeps_its_start_time) {
    slots.push_back(std::make_unique<coloured<part_rail>>());
    slots.push_back(std::make_unique<coloured<part_boat>>());
    g_frame_state.active[chain_rail] = 1;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(frame(0.25), chain_rail);
    EXPECT_EQ(slots[1]->running_time, -7.0);
    EXPECT_EQ(slots[1]->local_time, -7.0);
}

TEST_F(scene_chain, scenes_run_their_windows_in_chain_order) {
    slots.push_back(std::make_unique<coloured<part_truck>>());
    slots.push_back(std::make_unique<coloured<part_rail>>());
    slots.push_back(std::make_unique<coloured<part_boat>>());
    slots.push_back(std::make_unique<coloured<part_city>>());
    slots.push_back(std::make_unique<coloured<part_end>>());
    g_frame_state.active[chain_truck] = 1;

    std::vector<int> order;
    std::vector<int> frames_per_scene(chain_count, 0);
    for (int i = 0; i < 1000 && !g_frame_state.finished[chain_end]; ++i) {
        const int shown = frame(0.5);
        if (shown >= 0) ++frames_per_scene[shown];
        if (shown >= 0 && (order.empty() || order.back() != shown)) order.push_back(shown);
    }
    EXPECT_EQ(order, (std::vector<int>{chain_truck, chain_rail, chain_boat, chain_city, chain_end}));
    // At 0.5 s a frame: truck 78 s (its 2 s stretch plays three times), rail 65, boat 61,
    // city 59 and the last scene 54, each less about one step handed on.
    EXPECT_NEAR(frames_per_scene[chain_truck], 156, 2);
    EXPECT_NEAR(frames_per_scene[chain_rail], 130, 2);
    EXPECT_NEAR(frames_per_scene[chain_boat], 122, 2);
    EXPECT_NEAR(frames_per_scene[chain_city], 118, 2);
    EXPECT_NEAR(frames_per_scene[chain_end], 108, 2);
    EXPECT_EQ(g_frame_state.finished[chain_end], 1);
    EXPECT_EQ(g_frame_state.active[chain_end + 1], 0);
}

}  // namespace
