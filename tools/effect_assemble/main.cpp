// Assembles the effect files into the run directory:
//   effect_assemble SOURCE_DIR OUT_DIR
// reads every *.cpp in SOURCE_DIR, replaces its include lines with the pieces of
// SOURCE_DIR/shared/ and the built-in ones (effect_assembly.h), and writes OUT_DIR/NAME, leaving
// a file whose text is already the same untouched. Exits 1 with "FILE:LINE: problem" on
// standard error when a file cannot be assembled, read or written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/effect_assemble/effect_assembly.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: effect_assemble SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path source = argv[1], out_dir = argv[2];
    const effect_pieces pieces{effect_built_in_pieces(), (source / "shared").string()};
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(source, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".cpp") files.push_back(entry.path());
    if (ec) {
        std::fprintf(stderr, "effect_assemble: %s: %s\n", source.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    fs::create_directories(out_dir, ec);
    int failed = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string assembled, error;
        if (!in || !effect_assemble(file.string(), text.str(), pieces, assembled, error)) {
            std::fprintf(stderr, "effect_assemble: %s\n", in ? error.c_str() : (file.string() + ": cannot read").c_str());
            ++failed;
            continue;
        }
        const fs::path target = out_dir / file.filename();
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
    return failed ? 1 : 0;
}
