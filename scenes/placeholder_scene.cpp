/*
 * Each frame clears the default framebuffer's colour and depth to the colour row of the scene's
 * chain slot, and loading only rewinds the clock.
 */
#include "scenes/placeholder_scene.h"

#include "platform/gl_api.h"

const float placeholder_colours[chain_count][3] = {
    {0.60f, 0.20f, 0.20f},  // video
    {0.20f, 0.60f, 0.20f},  // motor
    {0.80f, 0.40f, 0.00f},  // truck
    {0.00f, 0.60f, 0.40f},  // rail
    {0.00f, 0.20f, 0.80f},  // boat
    {0.60f, 0.00f, 0.60f},  // city
    {0.80f, 0.80f, 0.00f},  // end
};

placeholder_scene::placeholder_scene(const scene_timing& t) : sequence_scene(t, compositor_programs{}) {}

void placeholder_scene::load_scene(render_context&) { clock_rewind(); }

void placeholder_scene::frame(render_context&, double) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // timing.chain selects the row, so it must be below chain_count.
    const float* c = placeholder_colours[timing.chain];
    glClearColor(c[0], c[1], c[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
