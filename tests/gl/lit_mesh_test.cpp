/*
 * Draws a small fan mesh through draw_lit_mesh with a probe shader, then checks the indices
 * issued, pixels and uniforms it leaves behind. Each test gets a fresh render_context from SetUp,
 * with the effect in program slot 60, the same fan in model slots 7 and 0, a viewer and a light
 * rig, and a 64 x 64 frustum. The tests show that draw_fraction cuts each mesh's index count and
 * that slot 0 is never drawn though its uniforms are still set. They also show that CameraPos
 * follows the context camera while ModelViewProj follows the rig passed in, and that texture
 * matrix and shader stages are left reset.
 */
#include "platform/gl_api.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/camera_rig.h"
#include "gl_fixture.h"
#include "render/lit_mesh.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "shader_test_files.h"

namespace {

// One mesh of seven triangles in a fan around the origin, facing +z.
model_3ds fan_model() {
    model_3ds model;
    model_mesh mesh;
    mesh.positions = {0, 0, 0};
    // Eight rim points, the last repeating the first at a full turn, so with the centre there are
    // nine vertices. Triangle t (0..6) uses rim vertices t+1 and t+2, which closes the fan.
    for (int i = 0; i <= 7; ++i) {
        float a = 6.2831853f * float(i) / 7.f;
        mesh.positions.insert(mesh.positions.end(), {std::cos(a), std::sin(a), 0});
    }
    size_t vertices = mesh.positions.size() / 3;
    for (size_t v = 0; v < vertices; ++v) {
        mesh.normals.insert(mesh.normals.end(), {0, 0, 1});
        mesh.texcoords.insert(mesh.texcoords.end(), {0.5f, 0.5f});
        mesh.tangents.insert(mesh.tangents.end(), {1, 0, 0});
    }
    for (uint16_t t = 0; t < 7; ++t) mesh.indices.insert(mesh.indices.end(), {0, uint16_t(t + 1), uint16_t(t + 2)});
    mesh.triangle_count = 7;
    mesh.key_positions = {0, 0, 0};
    mesh.key_rotations = {0, 0, 1, 0};
    model.meshes.push_back(mesh);
    model.material_numbers = {0};
    model.frame_count = 1;
    return model;
}

class lit_mesh_test : public gl_test {
protected:
    void SetUp() override {
        ctx = std::make_unique<render_context>();
        // Stdout is captured around shader set-up so the loader's printed output stays out of the
        // test log; the captured text is discarded.
        testing::internal::CaptureStdout();
        init_cg(*ctx);
        std::string v = write_shader_file("lit.vert", probe_vertex_source());
        std::string f = write_shader_file("lit.frag", solid_fragment_source());
        load_effect(*ctx, v.c_str(), f.c_str(), program);
        testing::internal::GetCapturedStdout();
        // Slot 7 is an ordinary slot; slot 0 holds the same fan to show that draw_lit_mesh skips
        // drawing that slot.
        ctx->models[7] = fan_model();
        ctx->models[0] = fan_model();
        // The viewer sits 3 units up the z axis looking at the origin, so the fan at z = 0 falls
        // between the frustum's near 1 and far 10 planes. The fan then covers the centre pixel
        // (32, 32).
        camera_rig_set(viewer, 0, 0, 3, 0, 0, 0, 0, 1, 0);
        ctx->camera = viewer;
        camera_rig_set(ctx->light, 0, 5, 5, 0, 0, 0, 0, 0, 1);
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Draws model slot `slot` and returns the primitives GL assembled and the indices issued.
    std::pair<GLuint, int64_t> draw(int slot) {
        GLuint query = 0;
        glGenQueries(1, &query);
        int64_t before = g_lit_mesh.indices_issued;
        glBeginQuery(GL_PRIMITIVES_GENERATED, query);
        draw_lit_mesh(*ctx, slot, 5, 6, program, &viewer, &ctx->light, 0.0);
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint primitives = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
        glDeleteQueries(1, &query);
        return {primitives, g_lit_mesh.indices_issued - before};
    }

    // Reads back a uniform of program slot 60 as count floats. Entries stay -999 when the
    // parameter is not found, so a missing uniform fails the comparisons instead of reading as
    // zero.
    std::vector<float> uniform(const char* name, int count) {
        shader_param p = shader_param_find(ctx->programs[program], name);
        std::vector<float> v(size_t(count), -999.f);
        if (p) glGetUniformfv(p.program, p.location, v.data());
        return v;
    }

    static constexpr int program = 60;
    std::unique_ptr<render_context> ctx;
    camera_rig viewer;
};

TEST_F(lit_mesh_test, draw_fraction_sets_the_index_count_of_each_mesh) {
    // trunc(7 x fraction x 3) indices; OpenGL ignores the partial triangle.
    struct { float fraction; int64_t indices; GLuint triangles; } cases[] = {
        {1.0f, 21, 7}, {0.5f, 10, 3}, {0.0f, 0, 0}};
    // For 0.5, 7 x 0.5 x 3 = 10.5 truncates to 10 indices, which make three whole triangles plus
    // one leftover index.
    for (auto c : cases) {
        ctx->draw_fraction = c.fraction;
        auto [primitives, indices] = draw(7);
        EXPECT_EQ(indices, c.indices) << "fraction " << c.fraction;
        EXPECT_EQ(primitives, c.triangles) << "fraction " << c.fraction;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(lit_mesh_test, a_model_in_slot_0_is_never_drawn_but_its_parameters_are_set) {
    ctx->model_translate = vec3_make(1, 2, 3);
    int64_t calls = g_lit_mesh.draw_calls;
    // Clearing to black means the centre's green channel stays 0 only if nothing was drawn; the
    // later draw from slot 7 turns it to 255.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto [primitives, indices] = draw(0);
    EXPECT_EQ(primitives, 0u);
    EXPECT_EQ(indices, 0);
    EXPECT_EQ(g_lit_mesh.draw_calls, calls);
    unsigned char px[4];
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[1], 0);
    // The object matrix still reached the program: it carries the model translation.
    std::vector<float> object = uniform("ModelViewObject", 16);
    EXPECT_FLOAT_EQ(object[12], 1.f);
    EXPECT_FLOAT_EQ(object[13], 2.f);
    EXPECT_FLOAT_EQ(object[14], 3.f);

    // The same model in another slot covers the middle of the view.
    ctx->model_translate = vec3_make(0, 0, 0);
    draw(7);
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[1], 255);
}

TEST_F(lit_mesh_test, camera_pos_comes_from_the_context_camera_not_the_viewer_rig) {
    // The context camera and the viewer rig get different positions so each uniform shows which
    // rig it came from. LightPos follows ctx->light as set in SetUp.
    camera_rig_set(ctx->camera, 1, 2, 3, 0, 0, 0, 0, 0, 1);
    camera_rig_set(viewer, 7, 8, 9, 0, 0, 0, 0, 0, 1);
    draw(7);
    std::vector<float> camera = uniform("CameraPos", 3);
    EXPECT_FLOAT_EQ(camera[0], 1.f);
    EXPECT_FLOAT_EQ(camera[1], 2.f);
    EXPECT_FLOAT_EQ(camera[2], 3.f);
    std::vector<float> light = uniform("LightPos", 3);
    EXPECT_FLOAT_EQ(light[0], 0.f);
    EXPECT_FLOAT_EQ(light[1], 5.f);
    EXPECT_FLOAT_EQ(light[2], 5.f);

    // "ModelViewProj" is the projection times the view of the rig that was passed.
    float expected[16];
    // The expected matrix is built on GL's own projection stack, as SetUp's frustum times the
    // viewer's look-at, then popped so the stack is unchanged.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    gluLookAt(7, 8, 9, 0, 0, 0, 0, 0, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    std::vector<float> mvp = uniform("ModelViewProj", 16);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(mvp[size_t(i)], expected[i], 1e-5) << i;

    // The renderer leaves the texture matrix at identity and both stages off.
    float texture[16];
    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, texture);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_FLOAT_EQ(texture[0], 1.f);
    EXPECT_FLOAT_EQ(texture[12], 0.f);
    EXPECT_EQ(shader_stage_active_program(shader_stage::vertex), 0u);
    EXPECT_EQ(shader_stage_active_program(shader_stage::fragment), 0u);
}

}  // namespace
