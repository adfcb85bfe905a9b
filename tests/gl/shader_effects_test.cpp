/*
 * Exercises the effect loaders and slot-based parameter setters of a render_context against a live
 * GL context. A vertex and fragment pair loads into two neighbouring program slots, the vertex
 * slot's matrix parameter cells are filled by name, and the stages are switched on and off through
 * the context. Setters work through those cells: a float set on the vertex slot takes over cell
 * 14, and texture slots resolve through texture_base. On failure, a missing file prints a message
 * and records an end request with code 1 in g_process_end, while a compile error only prints its
 * log and loading goes on.
 */
#include "platform/gl_api.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/process_end.h"
#include "gl_fixture.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "shader_test_files.h"

namespace {

class shader_effects_test : public gl_test {
protected:
    // Each test gets a fresh context initialised by init_cg before anything loads into it.
    void SetUp() override {
        ctx = std::make_unique<render_context>();
        init_cg(*ctx);
        // Standard output stays captured for the whole test; TearDown reads the capture to close
        // it before the next test starts its own.
        testing::internal::CaptureStdout();  // the loaders report every program
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        // Leaves no program active in the stages for the next test.
        disable_programs(*ctx);
    }
    std::unique_ptr<render_context> ctx;
};

// A vertex program that also declares a float, as some scene effects do.
const char* vertex_with_float_source() {
    // The float takes part in gl_Position so the compiler keeps it as an active uniform with a
    // location; an unused uniform may be dropped and then could not be found by name.
    return "#version 120\n"
           "uniform mat4 ModelViewProj;\n"
           "uniform mat4 ModelViewLightProj;\n"
           "uniform mat4 ModelViewObject;\n"
           "uniform float bend;\n"
           "void main() {\n"
           "  gl_Position = ModelViewProj * (ModelViewObject * gl_Vertex) + vec4(bend);\n"
           "  gl_TexCoord[0] = ModelViewLightProj * gl_Vertex;\n"
           "}\n";
}

TEST_F(shader_effects_test, load_effect_fills_the_pair_and_its_matrix_cells_and_leaves_stages_off) {
    std::string v = write_shader_file("pair.vert", vertex_with_float_source());
    std::string f = write_shader_file("pair.frag", probe_fragment_source());
    // With base slot 40 the vertex program lands in slot 40 and the fragment program in slot 41,
    // as the checks below show.
    load_effect(*ctx, v.c_str(), f.c_str(), 40);
    EXPECT_TRUE(shader_program_valid(ctx->programs[40]));
    EXPECT_TRUE(shader_program_valid(ctx->programs[41]));
    EXPECT_NE(ctx->programs[40], ctx->programs[41]);
    // Cell 5, 6 and 14 of the vertex slot each hold the program and location of one matrix
    // uniform, looked up here independently by name for comparison.
    struct { int cell; const char* name; } cells[] = {
        {5, "ModelViewProj"}, {6, "ModelViewLightProj"}, {14, "ModelViewObject"}};
    for (auto c : cells) {
        shader_param expected = shader_param_find(ctx->programs[40], c.name);
        ASSERT_TRUE(expected) << c.name;
        EXPECT_EQ(ctx->param_cells[40][c.cell].location, expected.location) << c.name;
        EXPECT_EQ(ctx->param_cells[40][c.cell].program, ctx->programs[40]) << c.name;
    }
    // Loading alone makes neither program active.
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), 0u);
    EXPECT_EQ(shader_stage_active_program(shader_stage::fragment), 0u);

    // Binding and enabling put the pair into their own stages.
    bind_program(*ctx, 40);
    bind_program(*ctx, 41);
    enable_programs(*ctx);
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), ctx->programs[40]);
    EXPECT_EQ(shader_stage_active_program(shader_stage::fragment), ctx->programs[41]);
    // After this, enabling again brings back only the vertex program, because disabling unbinds
    // the fragment program but leaves the vertex one bound.
    disable_programs(*ctx);
    // The fragment program is unbound as well, the vertex program only disabled.
    enable_programs(*ctx);
    EXPECT_EQ(shader_stage_active_program(shader_stage::fragment), 0u);
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), ctx->programs[40]);
}

// Sequence traced: the texture matrix is translated by (3, 4, 5), so column-major element 12 of
// ModelViewObject becomes 3; setting "bend" then repoints cell 14 at that float, and later matrix
// writes through cell 14 no longer reach ModelViewObject.
TEST_F(shader_effects_test, a_float_set_on_the_vertex_slot_takes_cell_14_from_the_object_matrix) {
    std::string v = write_shader_file("pair.vert", vertex_with_float_source());
    std::string f = write_shader_file("pair.frag", probe_fragment_source());
    load_effect(*ctx, v.c_str(), f.c_str(), 40);
    shader_param object = shader_param_find(ctx->programs[40], "ModelViewObject");

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    set_param_texture_matrix(*ctx, 40, 14);
    std::vector<float> m(16);
    glGetUniformfv(object.program, object.location, m.data());
    EXPECT_FLOAT_EQ(m[12], 3.f);

    // Stores bend's location in cell 14 of slot 40 and sets its value to 0.5.
    set_param_float(*ctx, 40, "bend", 0.5);
    float bend = 0;
    glGetUniformfv(ctx->programs[40], ctx->param_cells[40][14].location, &bend);
    EXPECT_FLOAT_EQ(bend, 0.5f);
    // The next object matrix goes to "bend", which refuses a matrix; "ModelViewObject" keeps 3.
    glLoadIdentity();
    glTranslatef(9, 9, 9);
    set_param_texture_matrix(*ctx, 40, 14);
    // The texture matrix goes back to identity and the mode to MODELVIEW so later tests start from
    // the default state.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glGetUniformfv(object.program, object.location, m.data());
    EXPECT_FLOAT_EQ(m[12], 3.f);
    glGetUniformfv(ctx->programs[40], ctx->param_cells[40][14].location, &bend);
    EXPECT_FLOAT_EQ(bend, 0.5f);
    // The refused matrix write into a float cell must leave no GL error pending.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A float name the program does not declare leaves a null cell and sets nothing.
    set_param_float(*ctx, 41, "RightV", 1.0);
    EXPECT_FALSE(ctx->param_cells[41][14]);
}

// Cell 8 of slot 30 is filled by name from the fragment program's sampler "decal2"; each case then
// reads the unit that cell was given and queries that unit's 2D binding.
TEST_F(shader_effects_test, set_param_texture_resolves_the_slot_and_binds_it_to_the_sampler_unit) {
    std::string f = write_shader_file("probe.frag", probe_fragment_source());
    load_fragment_effect(*ctx, f.c_str(), 30);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    unsigned char texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Slot 50 with texture_base 100 reaches entry 150; slots from 85000 up ignore the base.
    ctx->texture_base = 100;
    ctx->texture_names[150] = name;
    struct { int32_t slot; GLuint expected; } cases[] = {{50, name}, {85050, 0}};
    for (auto c : cases) {
        set_param_texture(*ctx, 30, 8, "decal2", c.slot);
        int unit = shader_param_texture_unit(ctx->param_cells[30][8]);
        ASSERT_GE(unit, 0);
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // The active unit is put back to 0 after the query so the next case and later tests start
        // there.
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(GLuint(bound), c.expected) << "slot " << c.slot;
    }
    glDeleteTextures(1, &name);
}

TEST_F(shader_effects_test, reset_render_state_turns_off_fixed_function_extras) {
    for (GLenum cap : {GL_BLEND, GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_TEXTURE_2D, GL_FOG})
        glEnable(cap);
    glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
    // Besides turning the listed capabilities off, the call sets the current colour back to opaque
    // white, checked on its red and alpha parts.
    reset_render_state();
    for (GLenum cap : {GL_BLEND, GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_TEXTURE_2D, GL_FOG})
        EXPECT_FALSE(glIsEnabled(cap)) << std::hex << cap;
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 1.f);
    EXPECT_FLOAT_EQ(colour[3], 1.f);
}

// The loaders run in a child process here: one ends the process, the other must not.
class shader_effects_child_test : public gl_test {};

TEST_F(shader_effects_child_test, a_missing_effect_file_shows_the_message_and_ends_with_code_1) {
    setenv("TALVERA_UNATTENDED", "1", 1);
    struct { const char* what; void (*load)(render_context&, const char*); } loaders[] = {
        {"vertex", [](render_context& c, const char* f) { load_vertex_program(c, f, 3); }},
        {"fragment", [](render_context& c, const char* f) { load_fragment_program(c, f, 3); }},
        {"fragment effect", [](render_context& c, const char* f) { load_fragment_effect(c, f, 3); }},
        {"effect pair", [](render_context& c, const char* f) { load_effect(c, f, f, 3); }},
    };
    for (auto l : loaders) {
        SCOPED_TRACE(l.what);
        // Each loader starts from a cleared end request and a fresh context, so the code and flag
        // checked below come from that loader alone.
        g_process_end = process_end_state{};
        auto c = std::make_unique<render_context>();
        init_cg(*c);
        testing::internal::CaptureStderr();
        l.load(*c, "cgeffects/no_such_effect.cpp");
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("= Brisel. Okrim 2007 = - File is missing !: cgeffects/no_such_effect.cpp"),
                  std::string::npos) << printed;
        // The end is only requested and recorded, so the loop carries on with the next loader in
        // the same process.
        EXPECT_EQ(g_process_end.exit_code, 1);
        EXPECT_TRUE(g_process_end.requested);
        // The slot stays 0 when its file cannot be read.
        EXPECT_EQ(c->programs[3], 0u);
    }
    // Clears the request so no later test sees it pending.
    g_process_end = process_end_state{};
}

TEST_F(shader_effects_child_test, a_file_with_a_syntax_error_prints_its_log_and_the_program_goes_on) {
    // The threadsafe style runs the child by re-executing the test binary, so the child builds its
    // own GL context and render_context from nothing.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string bad = write_shader_file("syntax_error.cpp",
                                        "#version 120\nuniform float alpha\nvoid main() { }\n");
    std::string good = write_shader_file("solid.cpp", solid_fragment_source());
    // The child exits with 0 only when the broken slot is invalid and the next file still loaded
    // as a valid program; the pattern also needs the file name and "error" from the compile log
    // before the child's own "went on: yes" line.
    EXPECT_EXIT(
        {
            // The log goes to standard output; the death test sees standard error.
            dup2(STDERR_FILENO, STDOUT_FILENO);
            auto c = std::make_unique<render_context>();
            init_cg(*c);
            load_fragment_effect(*c, bad.c_str(), 5);
            load_fragment_effect(*c, good.c_str(), 6);
            bool ok = !shader_program_valid(c->programs[5]) && shader_program_valid(c->programs[6]);
            std::fprintf(stderr, "went on: %s\n", ok ? "yes" : "no");
            std::fflush(stdout);
            std::exit(ok ? 0 : 3);
        },
        testing::ExitedWithCode(0), "syntax_error\\.cpp.*error.*went on: yes");
}

}  // namespace
