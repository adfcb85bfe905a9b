// Assembles the effect files into the run directory:
//   effect_assemble SOURCE_DIR RUN_DIR
// reads every NAME.vert.glsl and NAME.frag.glsl in SOURCE_DIR, replaces its include lines with
// the pieces of SOURCE_DIR/shared/ and the built-in ones (effect_assembly.h), writes
// RUN_DIR/cgeffects/NAME.cpp (a file whose text is already the same is left untouched) and lists
// them all in the run directory's manifest as "effects" (base/run_manifest.h). Exits 1 with
// "FILE:LINE: problem" on standard error when a file cannot be assembled, read or written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/run_manifest.h"
#include "tools/effect_assemble/effect_assembly.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: effect_assemble SOURCE_DIR RUN_DIR\n");
        return 2;
    }
    const fs::path source = argv[1], run_dir = argv[2], out_dir = run_dir / "cgeffects";
    const effect_pieces pieces{effect_built_in_pieces(), (source / "shared").string()};
    struct effect_file {
        fs::path path;
        std::string run_name;
    };
    std::vector<effect_file> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        effect_stage stage;
        std::string run_name;
        if (entry.is_regular_file() && effect_source_name(entry.path().filename().string(), stage, run_name))
            files.push_back({entry.path(), run_name});
    }
    if (ec) {
        std::fprintf(stderr, "effect_assemble: %s: %s\n", source.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end(),
              [](const effect_file& a, const effect_file& b) { return a.run_name < b.run_name; });
    fs::create_directories(out_dir, ec);
    int failed = 0;
    std::vector<std::string> written;
    for (const effect_file& file : files) {
        std::ifstream in(file.path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string assembled, error;
        if (!in || !effect_assemble(file.path.string(), text.str(), pieces, assembled, error)) {
            std::fprintf(stderr, "effect_assemble: %s\n",
                         in ? error.c_str() : (file.path.string() + ": cannot read").c_str());
            ++failed;
            continue;
        }
        const fs::path target = out_dir / file.run_name;
        written.push_back("cgeffects/" + file.run_name);
        std::ifstream old(target, std::ios::binary);
        std::ostringstream old_text;
        if (old) old_text << old.rdbuf();
        if (old && old_text.str() == assembled) continue;
        old.close();
        std::ofstream write(target, std::ios::binary | std::ios::trunc);
        write << assembled;
        if (!write.flush()) {
            std::fprintf(stderr, "effect_assemble: %s: cannot write\n", target.c_str());
            ++failed;
        }
    }
    if (failed) return 1;
    std::string error;
    if (!manifest_write(run_dir.string(), "effects", written, error)) {
        std::fprintf(stderr, "effect_assemble: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
