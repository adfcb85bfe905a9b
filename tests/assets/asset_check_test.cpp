// --check-assets over the kinds of damage a run directory meets (a file missing, cut to half,
// cut to a few bytes, or replaced by garbage of the same size), for every kind of asset, on a
// tiny run directory made here: one small file of each kind and a manifest of them. Every case
// fails and names the damaged file, and only that one. Without the manifest the decoders alone
// catch most of the cases; the rest are the damage that still decodes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/asset_check.h"
#include "base/run_manifest.h"
#include "mp3_writer.h"
#include "tools/assetgen/image_writer.h"
#include "tools/assetgen/obj_writer.h"

namespace fs = std::filesystem;

namespace {

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void file_put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

obj_object tetrahedron(const std::string& name, float at) {
    obj_object o;
    o.name = name;
    const int a = o.vertex_add(at, 0, 0), b = o.vertex_add(at + 1, 0, 0), c = o.vertex_add(at, 1, 0),
              d = o.vertex_add(at, 0, 1);
    o.triangle_add(a, c, b);
    o.triangle_add(a, b, d);
    o.triangle_add(a, d, c);
    o.triangle_add(b, c, d);
    return o;
}

image8 gradient(int width, int height, int channels) {
    image8 image(width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                image.at(x, y)[c] = uint8_t((x * 7 + y * 3 + c * 50 + (x * y) % 13) & 255);
    return image;
}

// One small file of every kind, written the way the generators write them, and their manifest.
struct tiny_run_dir {
    fs::path root;
    std::vector<asset_entry> files;

    tiny_run_dir() {
        root = fs::temp_directory_path() / ("talvera_check_" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* folder : {"meshes", "textures", "test_video2", "cgeffects", "music"})
            fs::create_directories(root / folder);
        const std::string r = root.string() + "/";
        EXPECT_TRUE(obj_write(r + "meshes/pair.obj", {tetrahedron("first", 0), tetrahedron("second", 3)}));
        // A two-mesh model from the fuzzing seeds, with the three maps it names beside it.
        fs::copy_file(fs::path(TALVERA_SOURCE_DIR) / "tests/fuzz/seeds/3ds/two_quads.3ds", root / "meshes/box.3ds");
        const char* const maps[] = {"meshes/WOOD.JPG", "meshes/BUMP.JPG", "meshes/X.PNG"};
        for (const char* map : maps) EXPECT_TRUE(jpeg_write(r + map, gradient(16, 16, 3), 90));
        std::string path;
        for (int i = 0; i < 40; ++i) {
            const float xyz[3] = {float(std::sin(0.3 * i)), float(std::cos(0.2 * i)), 0.01f * float(i)};
            const double values[2] = {0.5 * i, -0.25 * i};
            path.append(reinterpret_cast<const char*>(xyz), sizeof xyz);
            path.append(reinterpret_cast<const char*>(values), sizeof values);
        }
        file_put(root / "meshes/path.sav", path);
        EXPECT_TRUE(jpeg_write(r + "textures/picture.jpg", gradient(64, 32, 3), 90));
        EXPECT_TRUE(png_write(r + "textures/height.png", gradient(32, 32, 1)));
        EXPECT_TRUE(png_write(r + "test_video2/0001.png", gradient(48, 32, 1)));
        file_put(root / "cgeffects/f_fixture.cpp",
                 "#version 120\nuniform sampler2D decal;\nuniform float gain;\nvoid main() {\n"
                 "  vec4 c = texture2D(decal, gl_TexCoord[0].xy);\n"
                 "  gl_FragColor = vec4(c.rgb * gain, 1.0);\n}\n");
        EXPECT_TRUE(write_tone_mp3(r + "music/tone.mp3", 1.0, 44100, 2));
        files = {{"meshes/pair.obj", asset_kind::mesh_obj},      {"meshes/box.3ds", asset_kind::model_3ds},
                 {"meshes/path.sav", asset_kind::recorded_path}, {"textures/picture.jpg", asset_kind::jpeg},
                 {"textures/height.png", asset_kind::png_grey},  {"test_video2//0001.png", asset_kind::png_frame},
                 {"cgeffects/f_fixture.cpp", asset_kind::effect}, {"music/tone.mp3", asset_kind::sound}};
        std::vector<std::string> paths(std::begin(maps), std::end(maps));
        for (const asset_entry& e : files) paths.push_back(e.file);
        std::string error;
        EXPECT_TRUE(manifest_write(root.string(), "fixture", paths, error)) << error;
    }
    ~tiny_run_dir() { fs::remove_all(root); }

    std::vector<std::string> check(bool with_manifest) const {
        const fs::path kept = root.string() + "_manifest";
        if (!with_manifest) fs::rename(root / manifest_folder, kept);
        const asset_check_outcome outcome = check_asset_files(root.string(), files);
        if (!with_manifest) fs::rename(kept, root / manifest_folder);
        EXPECT_EQ(outcome.has_manifest, with_manifest);
        return outcome.failures;
    }
};

enum class damage { missing, half, few_bytes, garbage };

const char* damage_name(damage d) {
    switch (d) {
    case damage::missing: return "missing";
    case damage::half: return "cut to half";
    case damage::few_bytes: return "cut to 10 bytes";
    case damage::garbage: return "garbage of the same size";
    }
    return "";
}

void damage_apply(const fs::path& file, damage d, unsigned seed) {
    const std::string bytes = file_bytes(file);
    switch (d) {
    case damage::missing: fs::remove(file); return;
    case damage::half: file_put(file, bytes.substr(0, bytes.size() / 2)); return;
    case damage::few_bytes: file_put(file, bytes.substr(0, 10)); return;
    case damage::garbage: {
        std::string noise(bytes.size(), '\0');
        uint32_t state = seed * 2654435761u + 1;
        for (char& c : noise) {
            state = state * 214013u + 2531011u;
            c = char(state >> 16);
        }
        file_put(file, noise);
        return;
    }
    }
}

struct damage_case {
    const char* file;
    damage kind;
    // Whether the loaders' decoding alone finds it; what they cannot find is what the manifest is for.
    bool decoding_finds;
};

// A recorded path has no header: garbage of whole records, or half of an even record count, is a
// path. The mesh's half ends at the line break after its first object, a shorter but well-formed
// file. (An MP3's first half would play, but its info frame gives the length, and
// the sound layer refuses a stream that ends early.)
const damage_case damage_cases[] = {
    {"meshes/pair.obj", damage::missing, true},         {"meshes/pair.obj", damage::half, false},
    {"meshes/pair.obj", damage::few_bytes, true},       {"meshes/pair.obj", damage::garbage, true},
    {"meshes/box.3ds", damage::missing, true},          {"meshes/box.3ds", damage::half, true},
    {"meshes/box.3ds", damage::few_bytes, true},        {"meshes/box.3ds", damage::garbage, true},
    {"meshes/path.sav", damage::missing, true},         {"meshes/path.sav", damage::half, false},
    {"meshes/path.sav", damage::few_bytes, true},       {"meshes/path.sav", damage::garbage, false},
    {"textures/picture.jpg", damage::missing, true},    {"textures/picture.jpg", damage::half, true},
    {"textures/picture.jpg", damage::few_bytes, true},  {"textures/picture.jpg", damage::garbage, true},
    {"textures/height.png", damage::missing, true},     {"textures/height.png", damage::half, true},
    {"textures/height.png", damage::few_bytes, true},   {"textures/height.png", damage::garbage, true},
    {"test_video2//0001.png", damage::missing, true},   {"test_video2//0001.png", damage::half, true},
    {"test_video2//0001.png", damage::few_bytes, true}, {"test_video2//0001.png", damage::garbage, true},
    {"cgeffects/f_fixture.cpp", damage::missing, true}, {"cgeffects/f_fixture.cpp", damage::half, true},
    {"cgeffects/f_fixture.cpp", damage::few_bytes, true}, {"cgeffects/f_fixture.cpp", damage::garbage, true},
    {"music/tone.mp3", damage::missing, true},          {"music/tone.mp3", damage::half, true},
    {"music/tone.mp3", damage::few_bytes, true},        {"music/tone.mp3", damage::garbage, true},
};

TEST(check_assets, every_damaged_file_fails_and_is_named) {
    const tiny_run_dir dir;
    // The intact directory passes both ways, so each failure below is the damage's.
    EXPECT_TRUE(dir.check(true).empty());
    EXPECT_TRUE(dir.check(false).empty());

    unsigned seed = 0;
    for (const damage_case& c : damage_cases) {
        SCOPED_TRACE(std::string(c.file) + " " + damage_name(c.kind));
        const fs::path file = dir.root / c.file;
        const std::string intact = file_bytes(file);
        damage_apply(file, c.kind, ++seed);
        const std::string named = std::string(c.file) + ": ";

        const std::vector<std::string> failures = dir.check(true);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].rfind(named, 0), 0u) << failures[0];

        const std::vector<std::string> decoded = dir.check(false);
        if (c.decoding_finds) {
            ASSERT_EQ(decoded.size(), 1u);
            EXPECT_EQ(decoded[0].rfind(named, 0), 0u) << decoded[0];
        } else {
            EXPECT_TRUE(decoded.empty()) << decoded[0];
        }
        file_put(file, intact);
    }
}

// The check reads what the show reads: a map of the model that the show never loads (its name
// has no "JPG") may be missing, and a sound's length is given at its own rate.
TEST(check_assets, checks_the_maps_the_show_loads_and_gives_lengths_at_the_files_rate) {
    const tiny_run_dir dir;
    fs::remove(dir.root / "meshes/X.PNG");
    EXPECT_TRUE(dir.check(false).empty());
    fs::remove(dir.root / "meshes/BUMP.JPG");
    const std::vector<std::string> failures = dir.check(false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("meshes/box.3ds: "), std::string::npos) << failures[0];
    EXPECT_NE(failures[0].find("meshes/BUMP.JPG: cannot be opened"), std::string::npos) << failures[0];

    for (int rate : {8000, 48000}) {
        ASSERT_TRUE(write_tone_mp3((dir.root / "music/tone.mp3").string(), 2.0, rate, 2));
        std::string detail;
        EXPECT_TRUE(check_asset(dir.root.string(), {"music/tone.mp3", asset_kind::sound}, detail)) << detail;
        EXPECT_EQ(detail, "2.00 s at " + std::to_string(rate) + " Hz");
    }
}

}  // namespace
