/*
 * Tests the shader runtime on its own: programs compiled from source for one stage, parameters
 * found by name as handles holding a program and a location, setters that ignore null or
 * mismatched handles, matrices copied from GL state at the moment of the call, per-stage enabling,
 * samplers with units of their own, and a program that fails to compile. The fixture starts each
 * test on a 64 by 64 viewport with identity projection, texture and modelview matrices, both
 * stages off and a black window. Pictures come from a full-screen quad and single pixels read
 * back, and TearDown fails any test that leaves a GL error pending.
 */
#include "platform/gl_api.h"

#include <array>
#include <string>
#include <vector>

#include "gl_fixture.h"
#include "platform/shader_runtime.h"
#include "render/text_billboard.h"
#include "shader_test_files.h"

namespace {

class shader_runtime_test : public gl_test {
protected:
    void SetUp() override {
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        shader_stage_disable(shader_stage::vertex);
        shader_stage_disable(shader_stage::fragment);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        shader_stage_disable(shader_stage::vertex);
        shader_stage_disable(shader_stage::fragment);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    static uint32_t make(const char* name, const char* source, shader_stage stage) {
        return shader_program_create(name, source, stage);
    }

    // Reads one pixel of the current read buffer as RGBA bytes.
    static std::array<unsigned char, 4> pixel(int x, int y) {
        std::array<unsigned char, 4> px{};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    // The full-screen quad of the compositor: identity matrices, (-1,-1)..(1,1).
    static void draw_full_screen_quad() { draw_billboard(0, 1, 1, true); }
};

// Values are prefilled with -999 so an element the read does not write stays visible; count must
// cover the whole uniform, since glGetUniformfv writes all of it.
std::vector<float> read_uniform(const shader_param& p, int count) {
    std::vector<float> v(size_t(count), -999.f);
    glGetUniformfv(p.program, p.location, v.data());
    return v;
}

TEST_F(shader_runtime_test, float_parameters_set_by_name_read_back_and_wrong_names_do_nothing) {
    uint32_t frag = make("probe.frag", probe_fragment_source(), shader_stage::fragment);
    ASSERT_TRUE(shader_program_valid(frag));
    shader_param gain = shader_param_find(frag, "gain");
    shader_param tint = shader_param_find(frag, "tint");
    ASSERT_TRUE(gain);
    ASSERT_TRUE(tint);

    shader_param_set_float(gain, 0.75f);
    shader_param_set_float3(tint, 0.1f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ(read_uniform(gain, 1)[0], 0.75f);
    std::vector<float> t = read_uniform(tint, 3);
    EXPECT_FLOAT_EQ(t[0], 0.1f);
    EXPECT_FLOAT_EQ(t[1], 0.2f);
    EXPECT_FLOAT_EQ(t[2], 0.3f);

    // An undeclared name is a null handle and every setter ignores it.
    shader_param missing = shader_param_find(frag, "not_declared");
    EXPECT_FALSE(missing);
    shader_param_set_float(missing, 5.f);
    shader_param_set_float3(missing, 5.f, 5.f, 5.f);
    shader_param_set_state_matrix(missing, shader_state_matrix::texture);
    // A setter of the wrong type leaves the parameter alone and raises no GL error.
    shader_param_set_float3(gain, 9.f, 9.f, 9.f);
    shader_param_set_float(tint, 9.f);
    shader_param_set_state_matrix(gain, shader_state_matrix::modelview_projection);
    EXPECT_FLOAT_EQ(read_uniform(gain, 1)[0], 0.75f);
    EXPECT_FLOAT_EQ(read_uniform(tint, 3)[0], 0.1f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Programs that are not ours, and program 0, give null handles too.
    EXPECT_FALSE(shader_param_find(0, "gain"));
    // An id well above any created program stands for a program the runtime never made.
    EXPECT_FALSE(shader_param_find(frag + 1000, "gain"));
}

TEST_F(shader_runtime_test, state_matrix_parameter_holds_the_matrix_of_the_moment_of_the_call) {
    uint32_t vert = make("probe.vert", probe_vertex_source(), shader_stage::vertex);
    ASSERT_TRUE(shader_program_valid(vert));
    shader_param mvp = shader_param_find(vert, "ModelViewProj");
    shader_param object = shader_param_find(vert, "ModelViewObject");
    ASSERT_TRUE(mvp);
    ASSERT_TRUE(object);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, -5);
    glRotatef(30, 0, 0, 1);
    // Expected: projection x modelview, column-major, computed here independently with GL.
    float expected[16];
    // The product projection times modelview is formed on the projection stack and the matrices
    // are popped again, so GL state is unchanged when the parameter is set.
    glPushMatrix();
    {
        float mv[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mv);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMultMatrixf(mv);
        glGetFloatv(GL_PROJECTION_MATRIX, expected);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
    // The matrix is copied now; the identity loads further down check that nothing refers back to
    // GL state later.
    shader_param_set_state_matrix(mvp, shader_state_matrix::modelview_projection);

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslatef(7, 8, 9);
    glScalef(2, 2, 2);
    float expected_texture[16];
    glGetFloatv(GL_TEXTURE_MATRIX, expected_texture);
    // Translate then scale gives a texture matrix with scale 2 on the diagonal and (7, 8, 9) in
    // elements 12 to 14, and that is what ModelViewObject must hold.
    shader_param_set_state_matrix(object, shader_state_matrix::texture);

    // Later changes of the GL matrices do not reach the parameters.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    std::vector<float> got = read_uniform(mvp, 16);
    std::vector<float> got_texture = read_uniform(object, 16);
    for (int i = 0; i < 16; ++i) {
        // The product is compared with a looser tolerance than the copied texture matrix, since it
        // goes through a multiplication.
        EXPECT_NEAR(got[size_t(i)], expected[i], 1e-5) << "element " << i;
        EXPECT_NEAR(got_texture[size_t(i)], expected_texture[i], 1e-6) << "element " << i;
    }
}

TEST_F(shader_runtime_test, disabled_vertex_stage_draws_the_quad_through_fixed_function) {
    uint32_t vert = make("probe.vert", probe_vertex_source(), shader_stage::vertex);
    uint32_t frag = make("solid.frag", solid_fragment_source(), shader_stage::fragment);
    shader_program_bind(vert);
    shader_program_bind(frag);
    shader_stage_enable(shader_stage::fragment);

    // The vertex program's ModelViewProj is still all zero: with that stage on, the quad collapses.
    shader_stage_enable(shader_stage::vertex);
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), vert);
    draw_full_screen_quad();
    EXPECT_EQ(pixel(32, 32)[1], 0);

    shader_stage_disable(shader_stage::vertex);
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), 0u);
    EXPECT_EQ(shader_stage_active_program(shader_stage::fragment), frag);
    draw_full_screen_quad();
    // With the vertex stage off, fixed function transforms the quad over the whole viewport while
    // the fragment program still colours it, giving green with no red at the four corners and the
    // centre.
    for (auto xy : {std::array<int, 2>{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}}) {
        auto px = pixel(xy[0], xy[1]);
        EXPECT_EQ(px[0], 0) << xy[0] << "," << xy[1];
        EXPECT_EQ(px[1], 255) << xy[0] << "," << xy[1];
    }

    // Both stages off: plain fixed function, the quad takes the current colour.
    shader_stage_disable(shader_stage::fragment);
    glColor3f(1, 0, 0);
    draw_full_screen_quad();
    // Colour goes back to white so later draws are not tinted.
    glColor3f(1, 1, 1);
    EXPECT_EQ(pixel(32, 32)[0], 255);
    EXPECT_EQ(pixel(32, 32)[1], 0);
}

// A 1 by 1 RGBA texture with nearest filtering on both; without a non-mipmap minifying filter a
// texture lacking mipmaps is incomplete and samples as black. The texture is unbound before
// returning.
GLuint one_texel_texture(unsigned char r, unsigned char g, unsigned char b) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    unsigned char texel[4] = {r, g, b, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

TEST_F(shader_runtime_test, samplers_have_units_of_their_own_and_bind_when_enabled) {
    uint32_t frag = make("probe.frag", probe_fragment_source(), shader_stage::fragment);
    shader_param decal = shader_param_find(frag, "decal");
    shader_param decal2 = shader_param_find(frag, "decal2");
    shader_param mode = shader_param_find(frag, "mode");
    ASSERT_TRUE(decal);
    ASSERT_TRUE(decal2);
    // Each sampler gets its own unit, 0 or above, and a parameter that is not a sampler reports
    // -1.
    int unit = shader_param_texture_unit(decal), unit2 = shader_param_texture_unit(decal2);
    EXPECT_GE(unit, 0);
    EXPECT_GE(unit2, 0);
    EXPECT_NE(unit, unit2);
    EXPECT_EQ(shader_param_texture_unit(mode), -1);

    GLuint red = one_texel_texture(255, 0, 0), blue = one_texel_texture(0, 0, 255);
    // Unit 5 is made active to show that neither recording nor enabling a sampler depends on, or
    // changes, the active unit.
    glActiveTexture(GL_TEXTURE5);
    shader_param_set_texture(decal, red);
    shader_param_set_texture(decal2, blue);
    // Recording a texture binds nothing yet.
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_NE(GLuint(bound), red);
    glActiveTexture(GL_TEXTURE5);
    shader_param_enable_texture(decal);
    shader_param_enable_texture(decal2);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE5) << "enabling a sampler must not move the active unit";
    glActiveTexture(GL_TEXTURE0);

    shader_program_bind(frag);
    shader_stage_enable(shader_stage::fragment);
    // The probe shader reads "mode" to pick which sampler it shows: 1 gives the red decal and 2
    // the blue decal2, read at one pixel of the quad.
    struct { float mode; int r, b; } cases[] = {{1, 255, 0}, {2, 0, 255}};
    for (auto c : cases) {
        shader_param_set_float(mode, c.mode);
        draw_full_screen_quad();
        auto px = pixel(10, 50);
        EXPECT_EQ(px[0], c.r) << "mode " << c.mode;
        EXPECT_EQ(px[2], c.b) << "mode " << c.mode;
    }
    glDeleteTextures(1, &red);
    glDeleteTextures(1, &blue);
}

TEST_F(shader_runtime_test, a_program_that_does_not_compile_prints_its_log_and_draws_nothing) {
    const std::string file = "broken.frag";
    testing::internal::CaptureStdout();
    // A failed compile still returns a nonzero handle, but one that is not valid, and the log
    // printed to standard output names the file and contains "error".
    uint32_t broken = shader_program_create(file.c_str(), "#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n",
                                            shader_stage::fragment);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(broken, 0u);
    EXPECT_FALSE(shader_program_valid(broken));
    EXPECT_NE(out.find(file), std::string::npos) << out;
    EXPECT_NE(out.find("error"), std::string::npos) << out;
    EXPECT_FALSE(shader_param_find(broken, "gl_FragColor"));

    // Bound in place of a working program it draws nothing.
    shader_program_bind(broken);
    shader_stage_enable(shader_stage::fragment);
    glColor3f(1, 1, 1);
    draw_full_screen_quad();
    EXPECT_EQ(pixel(32, 32)[0], 0);
}

}  // namespace
