// The skeleton every scene of the sequence is written on. It does the frame protocol once: the
// gate on the chain flags, the attribute save, the private copy of the frame record, the time
// step, the sequence time, the hand-over (with its carry) to the successor, the skipping of
// drawing while frames are only run for their timing, clearing and binding the targets, the
// compositor chain with the scene's final-pass values and presenting colour, and the scene time.
// A scene derived from it holds only what is its own:
//   - its timing (scene_timing, and advance() when its clock has a rule of its own),
//   - its assets (assets(), then after_load() for what is computed from them),
//   - its drawing (draw(), which returns the final pass's values).
//
// Use: a scene class derives from sequence_scene, passes its scene_timing to the constructor
// and overrides assets(), draw() and, where needed, advance(), after_load(), frame_skipped() and
// frame(). Start-up constructs it through the scene table (scenes/scene_table.h) and calls
// load_scene once; the dispatcher calls run_frame every frame. Main thread only.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/compositor.h"
#include "render/target_slots.h"
#include "sequence/parts.h"

// A scene's place in the show: its clock and its hand-over.
struct scene_timing {
    int chain = 0;                // index in the chain (and in the flag arrays)
    double start = 0;             // running time after load_scene
    double end = 0;               // the scene hands over when its local time reaches this
    double floor = -INFINITY;     // lower bound of the running time after each step
    double sequence_offset = NAN; // written as sequence_time = local + offset; NaN: not written
    bool writes_scene_time = true;  // scene_time = local + carry at the end of each frame it runs
    bool keeps_carry = false;     // the last scene hands no overshoot on
};

// What the final compositor pass and the presenting step take from a frame.
struct frame_finish {
    double alpha = 0.2;                 // "alpha" of the final pass
    double right_v = 0, up_v = 0;       // "RightV", "UpV": the tremor's bend offsets
};

// The compositor programs every scene loads into its own five slots.
compositor_programs scene_compositor(int32_t blur, int32_t combine, int32_t final_pass,
                                     int32_t reduce, int32_t glow);

class sequence_scene : public parts {
public:
    sequence_scene(const scene_timing& timing, const compositor_programs& compositor);

    void run_frame(double* frame_dt, render_context& ctx, frame_state* state) final;
    // Sets the clock to its start, attaches the render-target textures, loads assets() in order
    // and calls after_load.
    void load_scene(render_context& ctx) override;
    void clock_rewind() override;

    // The clock work of one frame, without drawing: advances the local time, writes the
    // sequence time and, once the local time reaches the end, hands over to the successor
    // (finished and active flags, scene_carry). Returns true when the scene has finished.
    bool time_step(double* frame_dt, frame_state* state);

    const scene_timing timing;
    const compositor_programs compositor;
    double running_time = 0;
    double local_time = 0;
    frame_state frame_copy{};  // the frame record as it was at the head of this scene's frame

protected:
    // Adds one frame step and returns the new local time. The default: the running time gains
    // the step, is held at the floor, and the local time is it plus scene_carry. A scene may
    // rescale *frame_dt in place (every later scene of the frame sees the new value).
    virtual double advance(double* frame_dt);
    // The show time written into the frame record at the head of each frame (NaN: none). The
    // default is the local time plus timing.sequence_offset.
    virtual double sequence_time(double local) const { return local + timing.sequence_offset; }
    // Called after the declared assets are loaded.
    virtual void after_load(render_context& ctx) {}
    // Called instead of drawing in a frame that is only run for its timing, and in one whose
    // picture is hidden.
    virtual void frame_skipped(double t) {}
    // The level (0..1, the same on every channel) the finished picture is presented with at
    // local time t: a scene's fade. The default: 1.
    virtual double present_level(double t) const { return 1; }
    // The picture of one frame at local time t. The default is the composited frame: the window
    // is cleared, target 0 is bound with two outputs, draw() draws into it, and the compositor
    // chain adds the result onto the window.
    virtual void frame(render_context& ctx, double t);
    // Draws the scene into the bound target 0 and returns the final pass's values.
    virtual frame_finish draw(render_context& ctx, double t) = 0;

    void composited_frame(render_context& ctx, double t);
};
