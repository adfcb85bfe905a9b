// Lists files that the build copied into the run directory (the effect files) in its manifest:
//   manifest_list RUN_DIR NAME PATH...
// writes RUN_DIR/manifest/NAME.txt with the size and SHA-256 of each RUN_DIR/PATH
// (base/run_manifest.h). Exits 1 with a message naming the file that cannot be read or written.
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_manifest.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: manifest_list RUN_DIR NAME PATH...\n");
        return 2;
    }
    const std::vector<std::string> paths(argv + 3, argv + argc);
    std::string error;
    if (!manifest_write(argv[1], argv[2], paths, error)) {
        std::fprintf(stderr, "manifest_list: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
