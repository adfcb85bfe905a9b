/*
 * Writes four JPEG files and a four-material 3DS model into a scratch folder, imports it as model
 * 7000, and checks the texture slots and asset records the import leaves. A material repeating an
 * already loaded file gets no texture of its own, and a second map lands 50 slots above its entry.
 * A blend map gains alpha from its alpha-prefixed file, and a file name without JPG loads nothing.
 * The asset list must hold the model first, then each texture file once in entry order.
 */
#include "gl_fixture.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

#include "base/asset_list.h"
#include "render/model_import.h"
#include "render/render_context.h"
#include "render_fixtures.h"

namespace {

class model_textures : public gl_test {
protected:
    std::unique_ptr<render_context> ctx = std::make_unique<render_context>();
    scratch_dir dir;
};

// Reads a level-0 parameter of the texture called name and leaves that texture bound to
// GL_TEXTURE_2D.
GLint texture_level_param(GLuint name, GLenum what) {
    GLint v = -1;
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &v);
    return v;
}

}  // namespace

TEST_F(model_textures, shared_maps_load_once_blend_maps_take_their_alpha_file_and_second_maps_make_normal_maps) {
    ASSERT_EQ(mkdir(dir.file("meshes").c_str(), 0755), 0);
    write_jpeg(dir.file("meshes/WOOD.JPG"), 8, 8, banded_rgb(8, 8, {{120, 60, 30}}));
    write_jpeg(dir.file("meshes/BUMP.JPG"), 8, 8, banded_rgb(8, 8, {{100, 100, 100}}));
    write_jpeg(dir.file("meshes/BLEND1.JPG"), 4, 4, banded_rgb(4, 4, {{10, 20, 30}}));
    write_jpeg(dir.file("meshes/alphaBLEND1.JPG"), 4, 4, banded_rgb(4, 4, {{0, 180, 0}}));

    model_fixture f;
    f.add_material("M1", "WOOD.JPG", "BUMP.JPG");
    f.add_material("M2", "WOOD.JPG");
    f.add_material("M3", "BLEND1.JPG");
    f.add_material("M4", "DECAL.PNG");
    f.add_quad("A", "M1");
    f.add_quad("B", "M2");
    f.add_quad("C", "M3");
    f.add_quad("D", "M4");
    f.save(dir.file("meshes/box.3ds"));

    // The asset list is global, so it is cleared first and only this import's records are counted.
    asset_list.clear();
    {
        // The import uses relative meshes/ paths, so it runs with the scratch folder as working
        // directory.
        working_dir here(dir.path);
        // Model slot 7000: its material slots lie from 800000 on.
        import_3ds_model(*ctx, 7000, 1.0, "meshes/box.3ds");
    }
    const model_3ds& model = ctx->models[7000];
    // Mesh B's material points at entry 0 because M2 repeats WOOD.JPG. Entries 2 and 3 keep their
    // own numbers, although entry 3 loads no texture.
    EXPECT_EQ(model.material_numbers, (std::vector<int32_t>{0, 0, 2, 3}));

    // 100000 + 100 x 7000 = 800000 is the first material slot, and second maps sit 50 above their
    // entry, so BUMP.JPG of entry 0 lands at 800050.
    const int32_t base = 100000 + 100 * 7000;
    const GLuint wood = texture_name(*ctx, base + 0);
    const GLuint bump = texture_name(*ctx, base + 50);
    const GLuint blend = texture_name(*ctx, base + 2);
    ASSERT_NE(wood, 0u);
    ASSERT_NE(bump, 0u);
    ASSERT_NE(blend, 0u);
    EXPECT_EQ(texture_name(*ctx, base + 1), 0u);   // shares entry 0's texture
    EXPECT_EQ(texture_name(*ctx, base + 51), 0u);
    EXPECT_EQ(texture_name(*ctx, base + 52), 0u);  // no second map
    EXPECT_EQ(texture_name(*ctx, base + 3), 0u);   // "DECAL.PNG" has no "JPG"
    // Only the blend texture carries an 8-bit alpha channel; the plain wood map has none.
    EXPECT_EQ(texture_level_param(blend, GL_TEXTURE_ALPHA_SIZE), 8);
    EXPECT_EQ(texture_level_param(wood, GL_TEXTURE_ALPHA_SIZE), 0);

    unsigned char rgba[4 * 4 * 4];
    glBindTexture(GL_TEXTURE_2D, blend);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // The blend texture's alpha comes out near 180, within 3 for JPEG loss.
    EXPECT_NEAR(rgba[3], 180, 3);

    // The model first, then each texture file once, in entry order.
    const struct { const char* name; int32_t slot; int32_t kind; } records[] = {
        {"meshes/box.3ds", 7000, asset_kind_model},
        {"meshes/WOOD.JPG", base, asset_kind_image},
        {"meshes/BUMP.JPG", base + 50, asset_kind_image},
        {"meshes/BLEND1.JPG", base + 2, asset_kind_image},
    };
    ASSERT_EQ(asset_list.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(asset_list[i].file_name, records[i].name);
        EXPECT_EQ(asset_list[i].slot, records[i].slot);
        EXPECT_EQ(asset_list[i].asset_kind, records[i].kind);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
