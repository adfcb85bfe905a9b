/*
 * Exercises the outline font that build_outline_font compiles into a render_context, on a live GL
 * context. It checks the glyph metrics, the per-code display lists, the extrusion depth, text
 * layout, the matrix that spinning text hands to a shader program, and billboard drawing. One
 * context and font are built per suite and shared by every test. SetUp resets the matrices and
 * state and clears to black with white colour, so lit_columns can find drawn pixels by their red
 * channel. Results are read back as pixels, as the modelview matrix after a list call, or as
 * feedback-buffer depths.
 */
#include "platform/gl_api.h"

#include <cmath>
#include <memory>
#include <vector>

#include "gl_fixture.h"
#include "game/part_game.h"
#include "render/lit_mesh.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "render/text_billboard.h"
#include "scenes/scene_table.h"
#include "sequence/scene_assets.h"
#include "sequence/sequence_scene.h"
#include "shader_test_files.h"

namespace {

// Window size in pixels; the viewport, lit_columns and the pixel probes all assume these values.
constexpr int W = 256, H = 256;

class outline_text_test : public gl_test {
protected:
    static void SetUpTestSuite() {
        // The base suite set-up runs first, so the font lists are compiled after it and stay alive
        // until TearDownTestSuite.
        gl_test::SetUpTestSuite();
        ctx = new render_context;
        build_outline_font(*ctx);
    }
    static void TearDownTestSuite() {
        delete ctx;
        ctx = nullptr;
    }
    void SetUp() override {
        // Several tests multiply glOrtho onto the projection, so every matrix stack must start at
        // identity or those projections would compound across tests.
        glViewport(0, 0, W, H);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
    }

    // Columns of the window that hold any lit pixel: first and last, -1 when none.
    static std::pair<int, int> lit_columns() {
        // Reads the whole window in one call; the buffer holds W*H RGBA bytes, indexed (y*W+x)*4.
        std::vector<unsigned char> px(size_t(W * H * 4));
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int first = -1, last = -1;
        // Walks column by column, and the break stops at the first bright red byte in a column. A
        // glyph covering columns 40 to 90 returns {40, 90}.
        for (int x = 0; x < W; ++x)
            for (int y = 0; y < H; ++y)
                if (px[size_t((y * W + x) * 4)] > 128) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    // Shared by every test in the suite; it holds font_list_base, glyph_metrics and the program
    // slots.
    static render_context* ctx;
};
render_context* outline_text_test::ctx = nullptr;

TEST_F(outline_text_test, cell_increments_match_bold_arial) {
    // Advance widths of the bold Helvetica/Arial design, in thousandths of the em.
    struct { char c; double width; } cases[] = {
        {'A', 722}, {'H', 722}, {'W', 944}, {'a', 556}, {'i', 278},
        {'m', 889}, {'o', 611}, {'0', 556}, {' ', 278}, {'.', 278}};
    for (auto c : cases) {
        const glyph_metrics_record& m = ctx->glyph_metrics[uint8_t(c.c)];
        // The tolerance is 3% of the expected advance; for example, 'W' must fall within 0.944 ±
        // 0.028.
        EXPECT_NEAR(m.cell_inc_x, c.width / 1000, 0.03 * c.width / 1000) << "'" << c.c << "'";
        // Glyphs advance only along x.
        EXPECT_EQ(m.cell_inc_y, 0.f);
    }
    // Capitals of this design stand about 0.7 em high (shapes vary between metric-compatible
    // faces, advances do not); the glyph box of 'H' starts at the baseline.
    const glyph_metrics_record& h = ctx->glyph_metrics[uint8_t('H')];
    EXPECT_NEAR(h.blackbox_y, 0.7, 0.04);
    // origin_y equals the box height, so the box top is blackbox_y above the baseline and the
    // bottom sits on it.
    EXPECT_NEAR(h.origin_y, h.blackbox_y, 1e-4);
    EXPECT_GT(h.origin_x, 0.f);
    // A positive left bearing and a box narrower than the advance leave space on both sides of the
    // letter.
    EXPECT_LT(h.blackbox_x, h.cell_inc_x);
}

TEST_F(outline_text_test, each_glyph_list_advances_by_its_cell_increment_and_high_codes_are_empty) {
    // Zero would mean the list range was never allocated.
    EXPECT_EQ(ctx->font_list_base > 0, true);
    struct { int code; bool has_glyph; } cases[] = {{'A', true}, {'z', true}, {122, true},
                                                    {123, false}, {200, false}, {255, false}};
    for (auto c : cases) {
        const glyph_metrics_record& m = ctx->glyph_metrics[c.code];
        EXPECT_TRUE(glIsList(ctx->font_list_base + uint32_t(c.code))) << c.code;
        glClear(GL_COLOR_BUFFER_BIT);
        glPushMatrix();
        glLoadIdentity();
        // With an identity projection, clip space is -1..1; this shift puts the glyph's origin at
        // (-0.5, -0.3), inside the window.
        glTranslatef(-0.5f, -0.3f, 0);
        glCallList(ctx->font_list_base + uint32_t(c.code));
        float m_after[16];
        // Element 12 of the column-major matrix is the x translation, i.e. the pen position after
        // the list ran.
        glGetFloatv(GL_MODELVIEW_MATRIX, m_after);
        glPopMatrix();
        EXPECT_NEAR(m_after[12], -0.5f + m.cell_inc_x, 1e-6) << c.code;
        EXPECT_EQ(lit_columns().first >= 0, c.has_glyph) << c.code;
        if (!c.has_glyph) {
            // A code with no glyph still has a list, but it draws nothing and has a zero advance.
            EXPECT_EQ(m.cell_inc_x, 0.f) << c.code;
        }
    }
}

// Meshes compile into list names their scene fixes, on their first draw, long after the font
// was built: the glyphs must not be among those names, or a letter would draw a mesh.
TEST_F(outline_text_test, glyphs_stay_glyphs_when_the_scenes_meshes_compile_into_their_lists) {
    std::vector<int32_t> mesh_lists;
    // Only mesh_obj assets compile into display lists, so only their slots are gathered.
    const auto collect = [&](const std::vector<scene_asset>& assets) {
        for (const scene_asset& a : assets)
            if (a.how == asset_load::mesh_obj) mesh_lists.push_back(a.slot);
    };
    for (const scene_table_row& row : scene_table) {
        std::unique_ptr<parts> made(row.make());
        // The reference dynamic_cast throws std::bad_cast if a row makes a part that is not a
        // sequence_scene.
        collect(dynamic_cast<sequence_scene&>(*made).assets());
    }
    collect(part_game().assets());
    ASSERT_FALSE(mesh_lists.empty());
    for (int32_t name : mesh_lists) {
        // Each mesh list translates by 5. If it had replaced a glyph's list, calling that glyph
        // would shift the pen 5 units, far off its cell_inc_x.
        glNewList(GLuint(name), GL_COMPILE);
        glTranslatef(5, 0, 0);
        glEndList();
    }
    // Every code from space through 'z', the range with glyphs.
    for (int code = ' '; code <= 'z'; ++code) {
        glPushMatrix();
        glLoadIdentity();
        glCallList(ctx->font_list_base + uint32_t(code));
        float m_after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m_after);
        glPopMatrix();
        EXPECT_NEAR(m_after[12], ctx->glyph_metrics[code].cell_inc_x, 1e-6) << "'" << char(code) << "'";
    }
}

TEST_F(outline_text_test, glyphs_are_extruded_a_tenth_behind_the_front_face) {
    // Feedback gives window depth: with glOrtho(-1..1) in z, eye z = 0 -> 0.5, -0.1 -> 0.55.
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1, 1, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    std::vector<GLfloat> buffer(200000);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    // In feedback mode nothing is rasterised; glRenderMode(GL_RENDER) then returns the number of
    // floats written.
    glRenderMode(GL_FEEDBACK);
    glCallList(ctx->font_list_base + uint32_t('O'));
    GLint size = glRenderMode(GL_RENDER);
    ASSERT_GT(size, 0);
    double zmin = 1, zmax = 0;
    int polygons = 0;
    // In GL_3D each polygon record is the token, a vertex count n, then n (x, y, z) triples. The
    // walk stops at the first record that is not a polygon.
    for (GLint i = 0; i < size;) {
        if (buffer[size_t(i)] != GL_POLYGON_TOKEN) break;
        int n = int(buffer[size_t(i + 1)]);
        for (int k = 0; k < n; ++k) {
            double z = buffer[size_t(i + 2 + k * 3 + 2)];
            zmin = std::fmin(zmin, z);
            zmax = std::fmax(zmax, z);
        }
        i += 2 + n * 3;
        ++polygons;
    }
    // The round 'O' is tessellated into many facets on its front, back and sides, hence the lower
    // bound.
    EXPECT_GT(polygons, 20);
    EXPECT_NEAR(zmin, 0.5, 1e-3);
    EXPECT_NEAR(zmax, 0.55, 1e-3);
}

TEST_F(outline_text_test, outline_text_starts_at_minus_half_the_advances_plus_three_hundredths_a_letter) {
    // 100 pixels per unit, origin in the middle of the window.
    glMatrixMode(GL_PROJECTION);
    // 2.56 units over 256 pixels gives 100 pixels per unit; x maps to column (x + 1.28) * 100, so
    // x = 0 is column 128.
    glOrtho(-1.28, 1.28, -1.28, 1.28, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    const char* text = "HIH";
    double sum = 0;
    for (const char* c = text; *c; ++c) sum += ctx->glyph_metrics[uint8_t(*c)].cell_inc_x;
    // Each letter adds 0.03 to the centred start, so "HIH" adds 0.09.
    double start = -sum / 2 + 0.03 * 3;
    EXPECT_NEAR(outline_text_start(*ctx, text), start, 1e-6);

    draw_outline_text(*ctx, "%s", text);
    auto [first, last] = lit_columns();
    const glyph_metrics_record& h = ctx->glyph_metrics[uint8_t('H')];
    const glyph_metrics_record& i = ctx->glyph_metrics[uint8_t('I')];
    // The first lit column is the first letter's left bearing past the start.
    double left = start + h.origin_x;
    // The third letter sits two advances on, less 0.01 for each letter before it.
    double right = start + h.cell_inc_x + i.cell_inc_x - 0.02 + h.origin_x + h.blackbox_x;
    // The tolerance is 1.5 pixels, allowing for rounding in rasterisation.
    EXPECT_NEAR(first, (left + 1.28) * 100, 1.5);
    EXPECT_NEAR(last, (right + 1.28) * 100, 1.5);
    // The modelview matrix is left as it was.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.f);

    // "{" has no glyph: nothing is drawn.
    glClear(GL_COLOR_BUFFER_BIT);
    draw_outline_text(*ctx, "{");
    EXPECT_EQ(lit_columns().first, -1);
    // '{' has zero advance, so the start is -0/2 + 0.03 for its one letter.
    EXPECT_NEAR(outline_text_start(*ctx, "{"), 0.03, 1e-9);
}

// The expected object matrix of letter i of draw_spinning_text at (x, y, z), time a.
void spinning_letter_matrix(double x, double y, double z, double pen, double a, int i, float out[16]) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(GLfloat(x), GLfloat(y), GLfloat(z));
    glScalef(-15, 15, 15);
    glTranslatef(GLfloat(pen), 0, 0);
    // Letters lag 0.3 s apart over a 4 s period. Adding 100000 adds exactly 25000 to u, so the
    // phase is kept and u stays positive for trunc. For a = 1.0 and i = 1: u = 25000.175, v =
    // 0.35, giving 126 degrees.
    double u = ((a + 100000) - 0.3 * i) * 0.25;
    // In the first half of the period v goes from 0 to 1 (one full turn); in the second half it
    // stays clamped at 1. For a = 2.9, u has fraction 0.65 and v = 1.
    double v = std::fmin(1.0, 2 * (u - std::trunc(u)));
    glTranslatef(0.3f, 0.3f, 0);
    // The turn pivots about (0.3, 0.3) and its axis is tilted 0.3 toward z.
    glRotatef(a < 0.1 ? 0.f : GLfloat(360 * v), 0, 1, 0.3f);
    glTranslatef(-0.3f, -0.3f, 0);
    glGetFloatv(GL_TEXTURE_MATRIX, out);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

TEST_F(outline_text_test, spinning_text_hands_each_letter_transform_to_the_program) {
    // Stdout is captured so shader-loading output does not clutter the test log, and the captured
    // text is discarded.
    testing::internal::CaptureStdout();
    init_cg(*ctx);
    std::string v = write_shader_file("spin.vert", probe_vertex_source());
    std::string f = write_shader_file("spin.frag", solid_fragment_source());
    load_effect(*ctx, v.c_str(), f.c_str(), 70);
    testing::internal::GetCapturedStdout();
    shader_param object = shader_param_find(ctx->programs[70], "ModelViewObject");
    ASSERT_TRUE(object);
    // After "AB" the program holds the matrix of the second letter, 0.9 of A's advance on.
    double pen = -10 + 0.9 * ctx->glyph_metrics[uint8_t('A')].cell_inc_x;
    struct { double a; const char* what; } cases[] = {
        {0.05, "before 0.1 s nothing turns"}, {1.0, "letter 1 is 126 degrees into its turn"},
        {2.9, "the turn is over in the second half of the period"}};
    for (auto c : cases) {
        int64_t draws = g_lit_mesh.draw_calls;
        draw_spinning_text(5, 1, 70, c.a, *ctx, 0.5, -1, 2, "%s", "AB");
        EXPECT_EQ(g_lit_mesh.draw_calls, draws) << "the priming pass draws no triangle";
        float expected[16], got[16];
        spinning_letter_matrix(0.5, -1, 2, pen, c.a, 1, expected);
        // The uniform keeps the last value uploaded, which is the matrix of the final letter, 'B'.
        glGetUniformfv(object.program, object.location, got);
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[k], expected[k], 2e-3) << c.what << ", element " << k;
    }
    EXPECT_EQ(ctx->draw_fraction, 1.0f);
    disable_programs(*ctx);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

// Reuses the outline fixture's set-up and cleared window.
class billboard_test : public outline_text_test {};

GLuint red_blue_texture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    unsigned char texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};  // left red, right blue
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Nearest filtering keeps each half a solid colour. A non-mipmap minification filter is needed
    // because the default mipmapped filter would leave this single-level texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}

TEST_F(billboard_test, x_scale_sign_mirrors_and_facing_drops_inherited_rotation_and_scale) {
    GLuint tex = red_blue_texture();
    glEnable(GL_TEXTURE_2D);
    auto px = [](int x, int y) {
        std::vector<unsigned char> p(4);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return p;
    };
    struct { double x_scale; bool face; float inherited_angle, inherited_scale;
             int left_red, left_blue; bool corner_lit; } cases[] = {
        {1, true, 0, 1, 255, 0, true},     // plain: covers the viewport, left half red
        {-1, true, 0, 1, 0, 255, true},    // mirrored
        {1, true, 45, 0.5f, 255, 0, true}, // facing ignores the inherited rotation and scale
        {1, false, 0, 0.5f, 255, 0, false},// not facing keeps the inherited scale
        {0, true, 0, 1, 0, 0, false},      // zero width: degenerate, nothing drawn
    };
    for (auto c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        glLoadIdentity();
        glRotatef(c.inherited_angle, 0, 0, 1);
        // Modelview state that draw_billboard inherits; facing billboards must discard it.
        glScalef(c.inherited_scale, c.inherited_scale, 1);
        draw_billboard(0, c.x_scale, 1, c.face);
        auto left = px(W / 2 - 20, H / 2);
        EXPECT_EQ(left[0], c.left_red) << c.x_scale << " " << c.face;
        EXPECT_EQ(left[2], c.left_blue) << c.x_scale << " " << c.face;
        // The corner pixel (1, 1) is lit only when the billboard still covers the whole viewport;
        // a half-scale quad leaves it black.
        EXPECT_EQ(px(1, 1)[0] + px(1, 1)[2] > 0, c.corner_lit) << c.x_scale << " " << c.face;
    }
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &tex);
}

}  // namespace
